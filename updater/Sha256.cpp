#include "Sha256.h"

#include <openssl/evp.h>

int ComputeSha256(const uint8_t* data, uint32_t length, uint8_t* digest) {
    const EVP_MD* md = EVP_sha256();
    EVP_MD_CTX* ctx = EVP_MD_CTX_create();
    if (ctx == nullptr) return 1;
    unsigned int produced = 0;
    const bool ok = EVP_DigestInit_ex(ctx, md, nullptr) != 0 &&
                    EVP_DigestUpdate(ctx, data, length) != 0 &&
                    EVP_DigestFinal_ex(ctx, digest, &produced) != 0 && produced == kSha256Size;
    EVP_MD_CTX_destroy(ctx);
    return ok ? 0 : 1;
}

int Sha256(const uint8_t* data, uint32_t length, uint8_t* digest) {
    return ComputeSha256(data, length, digest);
}
