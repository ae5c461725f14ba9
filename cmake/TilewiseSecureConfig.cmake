# Build configuration of the encrypted store: two pass phrases and a salt, never in the source.
# TILEWISE_SECURE_CONFIG names a JSON file { keySaltPassphrase, cipherPassphrase, saltHex }; without
# one, a random file is made once at <source>/.secure-config.json and reused. Values are never printed.

set(TILEWISE_SECURE_CONFIG "" CACHE FILEPATH
    "JSON file with keySaltPassphrase, cipherPassphrase (32 printable ASCII each) and saltHex (16 hex digits)")

# <out> := <count> random bytes as hex digits, from the system's generator.
function(_tilewise_random_hex count out)
    math(EXPR digits "${count} * 2")
    set(hex "")
    if(EXISTS /dev/urandom)
        file(READ /dev/urandom hex LIMIT ${count} HEX)
    endif()
    string(LENGTH "${hex}" got)
    if(NOT got EQUAL digits)
        message(FATAL_ERROR "Secure store: cannot read random bytes from /dev/urandom to generate "
            "the configuration; write one yourself and pass it with -DTILEWISE_SECURE_CONFIG=<file>")
    endif()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# <out> := a 32-character pass phrase drawn from a 64-letter alphabet (192 random bits).
function(_tilewise_random_passphrase out)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")
    _tilewise_random_hex(32 hex)
    set(phrase "")
    foreach(i RANGE 0 31)
        math(EXPR at "${i} * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR index "0x${byte} % 64")
        string(SUBSTRING "${alphabet}" ${index} 1 letter)
        string(APPEND phrase "${letter}")
    endforeach()
    set(${out} "${phrase}" PARENT_SCOPE)
endfunction()

function(_tilewise_secure_fail file what)
    message(FATAL_ERROR "Secure store configuration ${file}: ${what}")
endfunction()

# <out> := the string member <field> of the JSON text, checked to be a string.
function(_tilewise_secure_member file json field out)
    string(JSON type ERROR_VARIABLE err TYPE "${json}" "${field}")
    if(err OR NOT type STREQUAL "STRING")
        _tilewise_secure_fail("${file}" "needs a string member \"${field}\"")
    endif()
    string(JSON value GET "${json}" "${field}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(_tilewise_secure_passphrase_check file field value)
    string(LENGTH "${value}" length)
    if(NOT length EQUAL 32)
        _tilewise_secure_fail("${file}" "\"${field}\" must be exactly 32 printable ASCII characters (it has ${length} bytes)")
    endif()
    if(NOT "${value}" MATCHES "^[ -~]+$")
        _tilewise_secure_fail("${file}" "\"${field}\" must hold printable ASCII characters only")
    endif()
endfunction()

# "0x41, 0x42, ..." for the bytes of a hex string.
function(_tilewise_c_bytes hex out)
    string(TOLOWER "${hex}" hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
    string(REGEX REPLACE ", $" "" bytes "${bytes}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# Reads (or first generates) the configuration and gives <target> a private generated header,
# SecureStoreBuildConfig.h, holding the three values.
function(tilewise_secure_config target)
    set(file "${TILEWISE_SECURE_CONFIG}")
    if(file STREQUAL "")
        set(file "${PROJECT_SOURCE_DIR}/.secure-config.json")
        # Several build folders of one checkout may configure at once; one of them generates.
        file(LOCK "${file}.lock" GUARD FUNCTION TIMEOUT 60)
        if(NOT EXISTS "${file}")
            _tilewise_random_passphrase(keySalt)
            _tilewise_random_passphrase(cipher)
            _tilewise_random_hex(8 salt)
            file(WRITE "${file}.new"
                "{\n  \"keySaltPassphrase\": \"${keySalt}\",\n  \"cipherPassphrase\": \"${cipher}\",\n"
                "  \"saltHex\": \"${salt}\"\n}\n")
            file(CHMOD "${file}.new" PERMISSIONS OWNER_READ OWNER_WRITE)
            file(RENAME "${file}.new" "${file}")
            message(STATUS "Secure store: generated a new configuration in ${file}; keep it, entries "
                "written by this checkout can only be read with it")
        endif()
    elseif(NOT EXISTS "${file}")
        _tilewise_secure_fail("${file}" "no such file (from TILEWISE_SECURE_CONFIG)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")

    file(READ "${file}" json)
    string(JSON kind ERROR_VARIABLE err TYPE "${json}")
    if(err OR NOT kind STREQUAL "OBJECT")
        _tilewise_secure_fail("${file}" "is not a JSON object")
    endif()
    _tilewise_secure_member("${file}" "${json}" keySaltPassphrase keySalt)
    _tilewise_secure_member("${file}" "${json}" cipherPassphrase cipher)
    _tilewise_secure_member("${file}" "${json}" saltHex salt)
    _tilewise_secure_passphrase_check("${file}" keySaltPassphrase "${keySalt}")
    _tilewise_secure_passphrase_check("${file}" cipherPassphrase "${cipher}")
    string(LENGTH "${salt}" saltLength)
    if(NOT saltLength EQUAL 16 OR NOT "${salt}" MATCHES "^[0-9a-fA-F]+$")
        _tilewise_secure_fail("${file}" "\"saltHex\" must be exactly 16 hexadecimal digits (8 bytes)")
    endif()

    string(HEX "${keySalt}" keySaltHex)
    string(HEX "${cipher}" cipherHex)
    _tilewise_c_bytes("${keySaltHex}" KEY_SALT_BYTES)
    _tilewise_c_bytes("${cipherHex}" CIPHER_BYTES)
    _tilewise_c_bytes("${salt}" SALT_BYTES)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/secure-config")
    file(CONFIGURE OUTPUT "${dir}/SecureStoreBuildConfig.h" @ONLY CONTENT
"// Generated by CMake from the secure-store configuration. Build output only: never commit or print it.
#pragma once

namespace SecureStoreBuildConfig {
static constexpr unsigned char KeySaltPassphrase[32] = {@KEY_SALT_BYTES@};
static constexpr unsigned char CipherPassphrase[32] = {@CIPHER_BYTES@};
static constexpr unsigned char Salt[8] = {@SALT_BYTES@};
} // namespace SecureStoreBuildConfig
")
    target_include_directories(${target} PRIVATE "${dir}")
endfunction()
