// The secure store's primitives against published vectors and the openssl command line.
#include "game/persistence/detail/SecureCodec.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Compares key derivation, AES-CBC, Base64 and MD5 with fixed expected texts. Hex and FromHex turn
// bytes into digits and back so that those texts can stand as literals, and the AES tests share
// one Key and Iv. Decryption starts from the reference Base64 rather than from the cipher text
// just made, so a mistake common to both directions still shows. Input that cannot be processed
// comes back as an empty optional.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 0xF];
    }
    return text;
}

// Takes two digits per byte, so "f0e0" gives 0xf0, 0xe0; the i + 1 bound drops an odd last digit.
std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// 64 digits make the 32 bytes of an AES-256 key; the IV is one 16-byte block.
const std::vector<uint8_t> Key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const std::vector<uint8_t> Iv = FromHex("f0e0d0c0b0a090807060504030201000");

} // namespace

TEST(SecureCodec, Pbkdf2HmacSha1MatchesRfc6070) {
    using namespace std::string_literals;
    struct Case {
        std::string pass, salt;
        int iterations;
        size_t length;
        const char* expected;
    };
    // The 25-byte case is longer than one 20-byte SHA-1 output, so it needs a second block that is
    // then cut. The s suffix keeps the zero bytes inside the last pass and salt, where a plain
    // literal would end at the first one.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        auto key = SecureCodec::Pbkdf2HmacSha1(c.pass, SecureCodec::Bytes(c.salt), c.iterations, c.length);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(Hex(*key), c.expected) << c.iterations << " iterations";
    }
}

TEST(SecureCodec, AesCbcMatchesOpensslCommandLine) {
    // printf '%s' TEXT | openssl enc -aes-256-cbc -K 0001..1f -iv f0e0..00 -base64 -A
    struct Case {
        std::string plain;
        const char* base64;
    };
    // Padding adds at least one byte: the empty text fills one block, 16 characters take two, and
    // 35 take three, which is 48 bytes or 64 Base64 characters.
    const Case cases[] = {
        {"", "bcL6bJ1IOEkpCdz03UmQlw=="},
        {"exactly sixteen!", "e5UtKA/Qwjub01rno9z29xhHXVPjJb3iX6+6EJ1lJtk="},
        {"Tilewise keeps its best score here.", "qqP/gdfsvdh4XPd6HHa6bwQKD6uUofX0gNXlu7AaRPP7Yjo1NJvv1DQqbcRSH0Rs"},
    };
    for (const auto& c : cases) {
        auto cipher = SecureCodec::AesCbcEncrypt(SecureCodec::Bytes(c.plain), Key, Iv);
        ASSERT_TRUE(cipher.has_value());
        EXPECT_EQ(SecureCodec::Base64Encode(*cipher), c.base64);
        auto plain = SecureCodec::AesCbcDecrypt(*SecureCodec::Base64Decode(c.base64), Key, Iv);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(SecureCodec::Text(*plain), c.plain);
    }
}

TEST(SecureCodec, CipherTextThatDoesNotDecryptGivesNone) {
    auto cipher = *SecureCodec::AesCbcEncrypt(SecureCodec::Bytes("a value and its tag"), Key, Iv);
    std::vector<uint8_t> wrongKey = Key;
    wrongKey[0] ^= 1;
    std::vector<uint8_t> cut(cipher.begin(), cipher.end() - 1);
    std::vector<uint8_t> badPadding = cipher;
    // A changed byte in the last block scrambles that whole block on decryption, its padding
    // included. Key, IV and text are fixed, so the outcome is the same on each run.
    badPadding.back() ^= 0x5a;
    EXPECT_FALSE(SecureCodec::AesCbcDecrypt(cut, Key, Iv)) << "not a whole number of blocks";
    EXPECT_FALSE(SecureCodec::AesCbcDecrypt({}, Key, Iv)) << "empty";
    EXPECT_FALSE(SecureCodec::AesCbcDecrypt(badPadding, Key, Iv)) << "padding broken";
    EXPECT_FALSE(SecureCodec::AesCbcDecrypt(cipher, std::vector<uint8_t>(16), Iv)) << "short key";
    // CBC alone does not detect a wrong key: the scrambled last block may happen to end in valid
    // padding, so either no result or a different text passes.
    auto other = SecureCodec::AesCbcDecrypt(cipher, wrongKey, Iv);
    EXPECT_TRUE(!other || SecureCodec::Text(*other) != "a value and its tag");
}

TEST(SecureCodec, Base64RoundTripsAndRejectsMalformedText) {
    // RFC 4648 section 10, plus bytes outside ASCII (printf '\xff\xfe\x00\x01' | base64).
    const std::pair<std::string, std::string> valid[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="},
    };
    for (const auto& [plain, text] : valid) {
        EXPECT_EQ(SecureCodec::Base64Encode(SecureCodec::Bytes(plain)), text);
        auto decoded = SecureCodec::Base64Decode(text);
        ASSERT_TRUE(decoded.has_value()) << text;
        EXPECT_EQ(SecureCodec::Text(*decoded), plain);
    }
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg=a", "Zm9v Yg==", "Zm9v\nYmFy", "Zm9-", "Zm9_", "====", "é9vY"}) {
        EXPECT_FALSE(SecureCodec::Base64Decode(bad)) << bad;
    }
}

TEST(SecureCodec, Md5HexMatchesKnownDigests) {
    EXPECT_EQ(SecureCodec::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SecureCodec::Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(SecureCodec::Md5Hex("h\xc3\xa9llo"), "be50e8478cf24ff3595bc7307fb91b50");
}
