// Test material for the secure store and a fixture with a fresh in-memory platform store.
#pragma once

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "game/persistence/SecurityPlayerPrefs.h"

namespace storetest {

// Fixed material of the reference entries, whose expected texts were computed with the openssl
// command line (openssl kdf PBKDF2 / md5 / enc -aes-256-cbc), not with this code.
inline constexpr const char* KeySaltPassphrase = "KeySaltPassphrase-For-Tests-0001";
inline constexpr const char* CipherPassphrase = "CipherPassphrase+For+Tests+00002";
inline constexpr std::array<uint8_t, 8> Salt = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::OpenInMemory();
        ASSERT_TRUE(SecurityPlayerPrefs::Configure(KeySaltPassphrase, CipherPassphrase, Salt));
    }
    void TearDown() override { engine::PlayerPrefs::Close(); }
};

} // namespace storetest
