// A real encoder and a real decoder, joined through the public functions only, with
// the packets between them kept apart, so that a test decides which of them arrive,
// in which order, and what the sender does meanwhile (a jump of its numbers, an
// encoder made anew, a packet that comes in during a callback).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"

namespace vuro_test {

using Bytes = std::vector<uint8_t>;

// One encoder and one decoder; media packets and repair packets of a block are kept
// apart, so that a test can deliver them in any order or not at all.
class Link {
public:
    static constexpr uint32_t SSRC = 0x1234;

    Link(uint8_t k, uint8_t r, uint32_t ringSize, uint16_t firstSeq = 1000, uint8_t version = 0)
        : m_k(k),
          m_r(r),
          m_version(version),
          m_encoder(NewEncoder()),
          m_decoder(newCVuroRSRecoveryDecoder(this, &OnRecovered, ringSize)),
          m_seq(firstSeq)
    {
        CVuroRSRecoveryDecoder_registerProtectionStatusCBs(m_decoder, &OnUnrecoverable, &OnNewBlock);
    }
    ~Link()
    {
        deleteCVuroRSRecoveryDecoder(m_decoder);
        deleteCVuroRSRecoveryEncoder(m_encoder);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    struct Block {
        std::vector<uint16_t> seqs;
        std::vector<Bytes> media;
        std::vector<Bytes> repairs;
    };

    // The encoder's next block: k media packets with consecutive numbers, each of them
    // unique, of 5 bytes or of the given sizes. `given` is the order in which they are
    // handed to the encoder (places in the block; in sending order when empty).
    Block Next(const std::vector<size_t>& sizes = {}, const std::vector<size_t>& given = {})
    {
        Block block;
        for (uint8_t i = 0; i < m_k; ++i) {
            const uint16_t seq = m_seq++;
            Bytes payload{static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), i,
                          static_cast<uint8_t>(0x5A ^ m_salt), 0xC3};
            payload.resize(sizes.empty() ? payload.size() : sizes[i], i);
            block.seqs.push_back(seq);
            block.media.push_back(payload);
        }
        m_repairs = &block.repairs;
        for (size_t n = 0; n < m_k; ++n) {
            const size_t i = given.empty() ? n : given[n];
            CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, SSRC, block.seqs[i], block.media[i].data(),
                                                  block.media[i].size(), false);
        }
        m_repairs = nullptr;
        return block;
    }

    // The sender's next block starts at `seq`: its numbers jump, the encoder goes on.
    void JumpTo(uint16_t seq) { m_seq = seq; }
    // The sender makes its encoder anew, which numbers its blocks from 0 again, and goes
    // on at `seq` with packets whose bytes differ by `salt` from those of any run before.
    void Restart(uint16_t seq, uint8_t salt)
    {
        deleteCVuroRSRecoveryEncoder(m_encoder);
        m_encoder = NewEncoder();
        m_seq = seq;
        m_salt = salt;
    }

    void Media(const Block& block, size_t i)
    {
        CVuroRSRecoveryDecoder_receiveInd(m_decoder, SSRC, block.seqs[i], block.media[i].data(), block.media[i].size(),
                                          false);
    }
    void Repair(const Block& block, size_t i) { Receive(block.repairs[i], true); }
    // Any bytes, as the network may bring them: a media packet of the link's stream
    // numbered `seq`, or a repair packet (seq then is ignored).
    int Receive(const Bytes& packet, bool isFec, uint16_t seq = 0)
    {
        return CVuroRSRecoveryDecoder_receiveInd(m_decoder, isFec ? 0 : SSRC, isFec ? m_repairSeq++ : seq,
                                                 packet.data(), packet.size(), isFec);
    }
    void AllMedia(const Block& block)
    {
        for (size_t i = 0; i < block.media.size(); ++i) {
            Media(block, i);
        }
    }
    // Repair packets from to to - 1.
    void Repairs(const Block& block, size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i) {
            Repair(block, i);
        }
    }
    // The block as it was sent: its media, then its repair packets.
    void Whole(const Block& block)
    {
        AllMedia(block);
        Repairs(block, 0, block.repairs.size());
    }

    void FlushAll() { CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(m_decoder); }

    uint8_t LastRecoveryCount() const { return CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(m_decoder); }

    RSRecoveryMetrics Metrics()
    {
        RSRecoveryMetrics metrics{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(m_decoder, &metrics);
        return metrics;
    }

    std::vector<Bytes> recovered;
    std::vector<uint32_t> unrecoverable;
    std::vector<uint8_t> newBlocks;  // the source symbols of each block announced
    // Called, when set, inside the recovered-packet callback with each packet handed
    // back, as a host that goes on receiving there does.
    std::function<void(const Bytes&)> onRecovered;

private:
    CVuroRSRecoveryEncoder* NewEncoder()
    {
        return newCVuroRSRecoveryEncoderWithoutGetFecLevel(this, &OnRepair, m_k, m_r, false, m_version);
    }

    static void OnRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t, uint32_t)
    {
        static_cast<Link*>(ctx)->m_repairs->emplace_back(packet, packet + length);
    }
    static void OnRecovered(void* ctx, const uint8_t* packet, size_t length)
    {
        Link& link = *static_cast<Link*>(ctx);
        link.recovered.emplace_back(packet, packet + length);
        if (link.onRecovered) {
            link.onRecovered(link.recovered.back());
        }
    }
    static void OnUnrecoverable(void* ctx, uint32_t lost) { static_cast<Link*>(ctx)->unrecoverable.push_back(lost); }
    static void OnNewBlock(void* ctx, uint8_t sourceSymbols)
    {
        static_cast<Link*>(ctx)->newBlocks.push_back(sourceSymbols);
    }

    uint8_t m_k;
    uint8_t m_r;
    uint8_t m_version;
    CVuroRSRecoveryEncoder* m_encoder;
    CVuroRSRecoveryDecoder* m_decoder;
    uint16_t m_seq;
    uint8_t m_salt = 0;
    uint16_t m_repairSeq = 7;
    std::vector<Bytes>* m_repairs = nullptr;
};

// One encoder with one block for all streams (multi-SSRC) and one decoder; the test
// says of each media packet whether it arrives, and when the repair packets made so
// far do.
class SharedLink {
public:
    SharedLink(uint8_t k, uint8_t r, uint8_t version)
        : m_encoder(newCVuroRSRecoveryEncoderWithoutGetFecLevel(this, &OnRepair, k, r, true, version)),
          m_decoder(newCVuroRSRecoveryDecoder(this, &OnRecovered, RING_SIZE))
    {
        CVuroRSRecoveryDecoder_registerProtectionStatusCBs(m_decoder, &OnUnrecoverable, nullptr);
    }
    ~SharedLink()
    {
        deleteCVuroRSRecoveryDecoder(m_decoder);
        deleteCVuroRSRecoveryEncoder(m_encoder);
    }
    SharedLink(const SharedLink&) = delete;
    SharedLink& operator=(const SharedLink&) = delete;

    void Send(uint32_t ssrc, uint16_t seq, const Bytes& payload, bool arrives)
    {
        CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, ssrc, seq, payload.data(), payload.size(), false);
        if (arrives) {
            CVuroRSRecoveryDecoder_receiveInd(m_decoder, ssrc, seq, payload.data(), payload.size(), false);
        }
    }
    // Every repair packet made since the last call arrives.
    void DeliverRepairs()
    {
        for (const Bytes& repair : m_repairs) {
            CVuroRSRecoveryDecoder_receiveInd(m_decoder, 0, 1, repair.data(), repair.size(), true);
        }
        m_repairs.clear();
    }

    RSRecoveryMetrics Metrics()
    {
        RSRecoveryMetrics metrics{};
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(m_decoder, &metrics);
        return metrics;
    }

    std::vector<Bytes> recovered;
    std::vector<uint32_t> unrecoverable;

private:
    static constexpr uint32_t RING_SIZE = 16;

    static void OnRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t, uint32_t)
    {
        static_cast<SharedLink*>(ctx)->m_repairs.emplace_back(packet, packet + length);
    }
    static void OnRecovered(void* ctx, const uint8_t* packet, size_t length)
    {
        static_cast<SharedLink*>(ctx)->recovered.emplace_back(packet, packet + length);
    }
    static void OnUnrecoverable(void* ctx, uint32_t lost)
    {
        static_cast<SharedLink*>(ctx)->unrecoverable.push_back(lost);
    }

    CVuroRSRecoveryEncoder* m_encoder;
    CVuroRSRecoveryDecoder* m_decoder;
    std::vector<Bytes> m_repairs;
};

}  // namespace vuro_test
