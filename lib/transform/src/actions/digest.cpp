// Digests and checksums of the request text: SHA-256, SHA-512, SHA-1 and MD5 through OpenSSL's EVP,
// CRC-32 through zlib. The text is streamed in 4 KiB blocks so a large one can be cancelled.
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "families.h"

namespace vornalith::transform {

namespace {

// The distance between two looks at the cancel flag. It also caps the size of each block handed to
// the feed, which the narrowing cast in the CRC code relies on.
constexpr std::size_t kBlockBytes = 4096;
constexpr char kHexDigits[] = "0123456789abcdef";

// Writes two lowercase digits per byte, high half first, so the byte 0x3A becomes "3a" and leading
// zeros stay.
std::string to_hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    return out;
}

// Feeds the text block by block, checking the flag and reporting progress before each block;
// gives false when cancelled.
template <class Feed>
bool feed_blocks(TransformContext& context, Feed&& feed) {
    const std::string_view text = context.text;
    // A text of 10000 bytes is fed at offsets 0, 4096 and 8192 with sizes 4096, 4096 and 1808. An
    // empty text skips the loop and counts as complete, so the result is the digest of zero bytes.
    for (std::size_t offset = 0; offset < text.size(); offset += kBlockBytes) {
        if (context.is_cancelled()) return false;
        const std::size_t size = std::min(kBlockBytes, text.size() - offset);
        report_progress(context, offset + size, text.size());
        feed(text.data() + offset, size);
    }
    return true;
}

// Gives unique_ptr the OpenSSL release call, so the context is freed on every way out of
// evp_digest: the throw, the cancelled return and the normal end.
struct MdContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

TransformOutcome evp_digest(TransformContext& context, const EVP_MD* md,
                            std::string_view success_message, std::string_view unchanged_message) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::unique_ptr<EVP_MD_CTX, MdContextFree> md_context(EVP_MD_CTX_new());
    // The null test must come first, since the init call uses the context. OpenSSL reports success
    // here as 1.
    if (!md_context || EVP_DigestInit_ex(md_context.get(), md, nullptr) != 1) {
        throw std::runtime_error("cannot initialise the digest");
    }
    const bool complete = feed_blocks(context, [&](const char* data, std::size_t size) {
        EVP_DigestUpdate(md_context.get(), data, size);
    });
    if (!complete) return TransformOutcome::failure(std::string(kCancelledMessage));
    // The buffer fits the longest digest EVP can give, while length receives the real size.
    // SHA-256 sets it to 32, so to_hex yields 64 characters and the unused tail is never read.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(md_context.get(), digest, &length);
    return finish_text_transformation(context, to_hex(digest, length), success_message,
                                      unchanged_message);
}

TransformOutcome transform_hash_sha_256(TransformContext& context) {
    return evp_digest(context, EVP_sha256(), "Generated SHA-256 digest.",
                      "Input already matches its SHA-256 digest.");
}

TransformOutcome transform_hash_sha_512(TransformContext& context) {
    return evp_digest(context, EVP_sha512(), "Generated SHA-512 digest.",
                      "Input already matches its SHA-512 digest.");
}

TransformOutcome transform_hash_sha_1(TransformContext& context) {
    return evp_digest(context, EVP_sha1(), "Generated legacy SHA-1 digest.",
                      "Input already matches its SHA-1 digest.");
}

TransformOutcome transform_hash_md5(TransformContext& context) {
    return evp_digest(context, EVP_md5(), "Generated legacy MD5 digest.",
                      "Input already matches its MD5 digest.");
}

TransformOutcome transform_checksum_crc32(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // With a null buffer zlib returns the starting value for a checksum. Each block then passes
    // the running value back in, so the result doesn't depend on where the blocks are cut.
    uLong crc = crc32(0L, Z_NULL, 0);
    const bool complete = feed_blocks(context, [&](const char* data, std::size_t size) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
    });
    if (!complete) return TransformOutcome::failure(std::string(kCancelledMessage));
    // Shifting takes the low 32 bits, most significant byte first, whatever the width of uLong or
    // the byte order of the machine. A value of 0x0000ABCD thus prints as "0000abcd".
    const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24),
                                    static_cast<unsigned char>(crc >> 16),
                                    static_cast<unsigned char>(crc >> 8),
                                    static_cast<unsigned char>(crc)};
    return finish_text_transformation(context, to_hex(bytes, 4), "Generated CRC32 checksum.",
                                      "Input already matches its CRC32 checksum.");
}

}  // namespace

// The transforms have internal linkage, so other files reach them through the pointers stored in
// this table.
void register_digest_actions(ActionTable& table) {
    table.add(TransformAction::hash_sha_256, &transform_hash_sha_256);
    table.add(TransformAction::hash_sha_512, &transform_hash_sha_512);
    table.add(TransformAction::checksum_crc32, &transform_checksum_crc32);
    table.add(TransformAction::hash_sha_1, &transform_hash_sha_1);
    table.add(TransformAction::hash_md5, &transform_hash_md5);
}

}  // namespace vornalith::transform
