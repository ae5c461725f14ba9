// The cryptographic primitives and codecs of the secure store, over OpenSSL's EVP interface:
// MD5 hex digests, Base64, PBKDF2-HMAC-SHA1 and AES-256-CBC with PKCS7 padding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace SecureCodec {

/// Starts the library without reading the system's OpenSSL configuration file, for a process
/// that opens no TLS connection (that file holds TLS policy; the store's primitives need none of
/// it, and reading it is most of the library's start). Only the first start of the process
/// counts: after any other use of the library this changes nothing. False when the start failed.
bool StartWithoutSystemConfig();

/// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

/// Standard Base64 with padding, no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);
/// Strict decoding: only the standard alphabet, length a multiple of four, padding only at the
/// end; none for anything else (whitespace included).
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

/// PBKDF2 with HMAC-SHA1; none only when the library fails.
std::optional<std::vector<uint8_t>> Pbkdf2HmacSha1(std::string_view passphrase, std::span<const uint8_t> salt,
                                                   int iterations, size_t length);

/// AES-256-CBC with PKCS7 padding, in one pass, with a fresh cipher context per call.
/// @warning key must hold 32 bytes and iv 16; anything else gives none.
std::optional<std::vector<uint8_t>> AesCbcEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                                  std::span<const uint8_t> iv);
/// None when the cipher text does not decrypt (length not a multiple of 16, bad padding).
std::optional<std::vector<uint8_t>> AesCbcDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                                  std::span<const uint8_t> iv);

std::span<const uint8_t> Bytes(std::string_view text);
std::string Text(std::span<const uint8_t> bytes);

} // namespace SecureCodec
