// OpenSSL-backed primitives of the secure store. Every cipher call owns its own context.
#include "game/persistence/detail/SecureCodec.h"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace SecureCodec {
namespace {

// Hashes, encodes, derives keys and encrypts through OpenSSL, keeping no state between calls. Both
// cipher directions run through AesCbc and differ only in the flag it hands to the library, while
// the Base64 functions size their buffers around the library's block routines. A failed cipher,
// key derivation or decoding comes back as an empty optional, a failed MD5 digest as an empty
// string.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

int ToInt(size_t size) {
    return static_cast<int>(size);
}

std::optional<std::vector<uint8_t>> AesCbc(bool encrypt, std::span<const uint8_t> data, std::span<const uint8_t> key,
                                           std::span<const uint8_t> iv) {
    // The library takes the key and iv as bare pointers without a length, so their sizes are
    // checked here. The cap on the data keeps the later cast to int exact.
    if (key.size() != 32 || iv.size() != 16 || data.size() > size_t(1) << 30) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // One spare block, because encryption adds 1 to 16 padding bytes: 32 bytes of input become 48.
    std::vector<uint8_t> out(data.size() + 16);
    int written = 0;
    int last = 0;
    // The final step writes right after what the update produced. When decrypting, it is the one
    // that rejects bad padding or an incomplete last block, and the partial output is then
    // dropped.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), ToInt(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

} // namespace

bool StartWithoutSystemConfig() {
    return OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3f becomes "3f".
        text.push_back(Hex[digest[i] >> 4]);
        text.push_back(Hex[digest[i] & 0xF]);
    }
    return text;
}

std::string Base64Encode(std::span<const uint8_t> bytes) {
    // Each started group of three bytes takes four characters: 5 bytes give 8. The library also
    // writes a closing zero byte, left out of its returned length, which lands on the string's own
    // terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), ToInt(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    // EVP_DecodeBlock is lenient (skips blanks, keeps padding as zero bytes): check the form first.
    if (text.size() % 4 != 0 || text.size() > size_t(1) << 30) {
        return std::nullopt;
    }
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // After the first '=' only more of them may follow, so "TQ=A" is refused in this loop,
        // while "====" is left to the count below it.
        if (c == '=') {
            ++padding;
        } else if (!letter || padding > 0) {
            return std::nullopt;
        }
    }
    if (padding > 2) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), ToInt(text.size()));
    if (length < 0 || static_cast<size_t>(length) < padding) {
        return std::nullopt;
    }
    // The returned length includes the padding positions: "TWE=" reports 3, and taking off its one
    // '=' leaves the 2 real bytes.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

std::optional<std::vector<uint8_t>> Pbkdf2HmacSha1(std::string_view passphrase, std::span<const uint8_t> salt,
                                                   int iterations, size_t length) {
    std::vector<uint8_t> out(length);
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), ToInt(passphrase.size()), salt.data(), ToInt(salt.size()), iterations,
                          EVP_sha1(), ToInt(length), out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<uint8_t>> AesCbcEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                                  std::span<const uint8_t> iv) {
    return AesCbc(true, data, key, iv);
}

std::optional<std::vector<uint8_t>> AesCbcDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                                  std::span<const uint8_t> iv) {
    return AesCbc(false, data, key, iv);
}

} // namespace SecureCodec
