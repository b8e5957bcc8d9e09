// The indicator files' cipher: the terminal's own DES variant (single, or two-key triple for keys longer than eight
// characters) in electronic-codebook mode, and the 24-byte envelope that carries the plain size and the key check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kDesChunkSize = 10240;
constexpr uint32_t kDesEnvelopeHeader = 24;

class CDesEnc {
  public:
    explicit CDesEnc(const char* key);
    virtual ~CDesEnc();
    CDesEnc(const CDesEnc&) = delete;
    CDesEnc& operator=(const CDesEnc&) = delete;

    // False for a null or empty key or one of more than 16 characters; the object is then unusable.
    bool SetKey(const char* key);
    bool IsUsable() const { return usable_; }
    bool IsTriple() const { return triple_ != 0; }
    const uint8_t* KeyField() const { return key_; }

    // Whole 8-byte blocks only; a shorter tail is left as it is. Destination and source may be one buffer.
    void Encrypt(void* destination, const void* source, size_t length) const;
    void Decrypt(void* destination, const void* source, size_t length) const;

    bool EncryptFile(const char* plainPath, const char* cipherPath) const;
    bool DecryptFile(const char* cipherPath, const char* plainPath) const;

    // The same envelope built and opened in memory, so a store or export never lies deciphered on disk.
    bool EncryptBuffer(const void* plain, size_t size, std::string& envelope) const;
    // False for a short header, another version or key, a body shorter than the stored size.
    bool DecryptBuffer(const void* envelope, size_t size, std::string& plain) const;

  private:
    void BuildHeader(uint32_t plainSize, uint8_t header[kDesEnvelopeHeader]) const;
    bool CheckHeader(const uint8_t header[kDesEnvelopeHeader], uint32_t* plainSize) const;

    int32_t triple_ = 0;
    uint8_t key_[16] = {};
    // Sub-keys as 48-bit words, bit n of the word being bit n+1 of the sub-key.
    uint64_t schedule1_[16] = {};
    uint64_t schedule2_[16] = {};
    bool usable_ = false;
};
