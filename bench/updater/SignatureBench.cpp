// Our RSA public operation against OpenSSL's in the same run (the ratio is printed at the end,
// since absolute times depend on the machine), and SHA-256 over image-sized buffers.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyBlock.h"
#include "RsaPublicDecrypt.h"
#include "Sha256.h"

namespace {

struct Setup {
    EVP_PKEY* key = nullptr;
    KeyBlock block = {};
    uint8_t signatureLe[256] = {};
    uint8_t signatureBe[256] = {};
};

Setup makeSetup(uint32_t exponent) {
    Setup s;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    BIGNUM* e = BN_new();
    BN_set_word(e, exponent);
    if (EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048) <= 0 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e) <= 0 || EVP_PKEY_keygen(ctx, &s.key) <= 0) {
        std::fprintf(stderr, "key generation failed\n");
        std::exit(1);
    }
    BN_free(e);
    EVP_PKEY_CTX_free(ctx);
    BIGNUM* n = nullptr;
    BIGNUM* pe = nullptr;
    EVP_PKEY_get_bn_param(s.key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(s.key, OSSL_PKEY_PARAM_RSA_E, &pe);
    BN_bn2lebinpad(n, s.block.bytes, 256);
    BN_bn2lebinpad(pe, s.block.bytes + 256, 4);
    // A signature value below n.
    RAND_bytes(s.signatureBe, 256);
    s.signatureBe[0] = 0;
    std::reverse_copy(s.signatureBe, s.signatureBe + 256, s.signatureLe);
    BN_free(n);
    BN_free(pe);
    return s;
}

const Setup& setupFor(uint32_t exponent) {
    static std::map<uint32_t, Setup> setups;
    auto it = setups.find(exponent);
    if (it == setups.end()) it = setups.emplace(exponent, makeSetup(exponent)).first;
    return it->second;
}

void BM_RsaPublic_Ours(benchmark::State& state) {
    const Setup& s = setupFor(static_cast<uint32_t>(state.range(0)));
    uint8_t digest[32];
    for (auto _ : state) {
        bool ok = RsaPublicDecrypt(s.signatureLe, 256, digest, s.block.bytes, kKeyBlockSize);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(digest);
    }
}

void BM_RsaPublic_OpenSsl(benchmark::State& state) {
    const Setup& s = setupFor(static_cast<uint32_t>(state.range(0)));
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(s.key, nullptr);
    EVP_PKEY_verify_recover_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
    uint8_t out[256];
    for (auto _ : state) {
        size_t length = sizeof(out);
        int ok = EVP_PKEY_verify_recover(ctx, out, &length, s.signatureBe, 256);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
    EVP_PKEY_CTX_free(ctx);
}

void BM_Sha256(benchmark::State& state) {
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    uint8_t digest[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sha256(data.data(), static_cast<uint32_t>(data.size()), digest));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_RsaPublic_Ours)->Arg(3)->Arg(65537)->Arg(0xFFFFFFFF);
BENCHMARK(BM_RsaPublic_OpenSsl)->Arg(3)->Arg(65537)->Arg(0xFFFFFFFF);
BENCHMARK(BM_Sha256)->Arg(0x50000)->Arg(0x60000);

// Console output plus, at the end, ours / OpenSSL per exponent.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* e : {"3", "65537", "4294967295"}) {
            const auto ours = m_times.find(std::string("BM_RsaPublic_Ours/") + e);
            const auto theirs = m_times.find(std::string("BM_RsaPublic_OpenSsl/") + e);
            if (ours == m_times.end() || theirs == m_times.end() || theirs->second <= 0) continue;
            std::printf("RSA-2048 public operation, e = %s: ours / OpenSSL = %.2f\n", e,
                        ours->second / theirs->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
