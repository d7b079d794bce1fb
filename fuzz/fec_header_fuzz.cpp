// Feeds arbitrary bytes to the header readers. Whatever arrives, nothing is read
// past the buffer, and a header that parses writes itself back so that it parses
// to the same header with the same length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fec/header/rs_fec_header.h"

using DALKVURO::CRsFecHeader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the input is caught.
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::copy(data, data + size, bytes.get());

    CRsFecHeader header(static_cast<uint8_t>(size % 2));
    const size_t length = header.Read(bytes.get(), size);
    const size_t measured = CRsFecHeader::GetLengthFromHeader(bytes.get(), size);
    if (length != 0) {
        if (measured != length) {
            std::abort();
        }
        std::vector<uint8_t> again(2048);
        const size_t written = header.Generate(again.data(), again.size());
        if (written != header.GetCurrentHeaderLen()) {
            std::abort();
        }
        CRsFecHeader reread;
        if (written != 0 && (reread.Read(again.data(), written) != written || !(reread == header))) {
            std::abort();
        }
        for (int16_t position = 0; position < 260; ++position) {
            (void)header.GetFragmentationByPosition(position);
        }
        for (uint8_t i = 0; i < header.GetRefCount(); ++i) {
            const uint32_t ssrc = header.GetStreamNoSSRC(i);
            const uint16_t seq = header.GetStrSeqStart(i);
            if (header.GetPositionSSRCSeq(ssrc, seq) < 0) {
                std::abort();
            }
            (void)header.SetFragToResgisteredSymbol(ssrc, seq, true);
            (void)header.AddSourceSymbol(ssrc, static_cast<uint16_t>(seq + 1), true);
        }
    }
    if (size > 8) {
        SSRCEntry entry{};
        (void)CRsFecHeader::ReadSSRCEntryFromHeader(&entry, bytes.get() + 8, size - 8, bytes[0] >> 6);
    }
    return 0;
}
