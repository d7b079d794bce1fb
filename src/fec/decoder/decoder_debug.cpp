// The decoder's diagnostic dumps to standard output; compiled in with VURO_FEC_DEBUG.
#include <cstdarg>
#include <cstdio>

#include "fec/decoder/recovery_decoder.h"

namespace DALKVURO {

#ifdef VURO_FEC_DEBUG

namespace {
constexpr uint32_t DUMPED_RING_SLOTS = 256;
}  // namespace

void CVuroRSRecoveryDecoder::DebugPrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
}

void CVuroRSRecoveryDecoder::DebugStoredMedia(uint32_t ssrc, uint16_t seq) const
{
    std::printf("\taddSrcPacketToRingBuffer (ssrc,seq)=(%x,%d)\n ", ssrc, int{seq});
}

void CVuroRSRecoveryDecoder::DebugInputs(uint32_t sourceSymbols, uint32_t inputs) const
{
    std::printf("----- Symbols to decode \n");
    for (uint32_t i = 0; i < inputs; ++i) {
        if (i == sourceSymbols) {
            std::printf("-- Repairs \n");
        }
        std::printf("surv[i=%d] pDdata=%p  index=%d size=%d\n", static_cast<int>(i),
                    static_cast<const void*>(m_inputs[i].data), int{m_inputs[i].index}, int{m_inputs[i].size});
    }
}

void CVuroRSRecoveryDecoder::dumpSrcPackets() const
{
    std::printf("CVuroRSRecoveryDecoder::m_srcPackets::dumpSrcPackets\n");
    // The dump shows the ring at its full width; slots beyond the ring size are empty,
    // and an empty slot shows SSRC and number 0, whatever it held before.
    std::printf("\t size: %lu\n", static_cast<unsigned long>(DUMPED_RING_SLOTS));
    for (uint32_t slot = 0; slot < DUMPED_RING_SLOTS; ++slot) {
        const int s = static_cast<int>(slot);
        const bool used = slot < m_ring.Size() && m_ring.Length(s) != 0;
        std::printf("\t\tidx: %u, ssrc: %u, seqNum: %u, packet size %u\n", slot, used ? m_ring.Ssrc(s) : 0U,
                    used ? unsigned{m_ring.Seq(s)} : 0U, used ? unsigned{m_ring.Length(s)} : 0U);
    }
    std::printf("\t Fec packets size: %lu\n", static_cast<unsigned long>(m_queue.Size()));
    unsigned number = 0;
    m_queue.ForEachPacket([&number](uint16_t length, uint8_t index, const CRsFecHeader& header) {
        std::printf("\t\t idx: %u, index: %u,  packet size %u, sourceBlock: %u, EncSymIdx: %u\n", number++, 0U,
                    unsigned{length}, unsigned{header.GetSourceBlockNumber()}, unsigned{index});
    });
}

#endif

}  // namespace DALKVURO
