// Drives a decoder with a sequence of calls that the input spells out: media and
// repair packets of a real encoder over a link that the input loses, duplicates and
// reorders, forged or damaged packets, flushes, metrics, and callbacks that hand the
// rebuilt packet back or flush. Whatever arrives, memory stays sound; and while the
// input only loses, repeats and reorders packets, every rebuilt packet is one that
// was sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include "fuzz_input.h"
#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"
#include "vuro/fec_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One packet on the link, with the arguments its delivery needs. It owns its bytes, so it can wait
// in the queue after the buffer it was copied from is gone.
struct Packet {
    bool isFec;
    uint32_t ssrc;
    uint16_t seq;
    Bytes bytes;
};

// The context of both the encoder's and the decoder's callbacks. The front of wire is the next
// packet to arrive; repair packets join at the back through OnRepair.
struct Session {
    std::deque<Packet> wire;
    // Keyed by content, because a rebuilt packet comes back as bytes alone. Equal payloads share
    // one entry, which holds the latest SSRC and number.
    std::map<Bytes, std::pair<uint32_t, uint16_t>> sent;  // payload -> its SSRC and number
    CVuroRSRecoveryDecoder* decoder = nullptr;
    // Cleared by the first forged packet and not set again for the rest of the input, since
    // damaged data may influence any later rebuild.
    bool honest = true;
    uint8_t callbackMode = 0;
    // How many OnRecovered calls are open at the moment, as the callback can re-enter the decoder
    // and so itself.
    uint32_t depth = 0;
};

void OnRepair(void* ctx, const uint8_t* packet, size_t length, uint32_t seq, uint32_t)
{
    // The SSRC is 0 because the decoder does not read it for a repair packet. The number keeps its
    // low 16 bits, so 65536 becomes 0.
    static_cast<Session*>(ctx)->wire.push_back({true, 0, static_cast<uint16_t>(seq), Bytes(packet, packet + length)});
}

void OnRecovered(void* ctx, const uint8_t* packet, size_t length)
{
    auto* session = static_cast<Session*>(ctx);
    // An empty packet is never handed back, and 1502 bytes is the most a media packet may have.
    if (length == 0 || length > 1502) {
        std::abort();
    }
    const Bytes payload(packet, packet + length);
    const auto sent = session->sent.find(payload);
    if (session->honest && sent == session->sent.end()) {
        std::abort();
    }
    // Comes after the checks, so packets at any depth are still verified. Calls entered at depth
    // 0, 1 and 2 may re-enter the decoder; the fourth nested one returns here, which bounds the
    // recursion.
    if (session->depth > 2) {
        return;
    }
    ++session->depth;
    switch (session->callbackMode % 4) {
        case 1:
            // Back to the decoder under its own name, as a host that treats it as received.
            if (sent != session->sent.end()) {
                // Passes the decoder's own buffer rather than the copy, so the decoder is given
                // bytes it is still handing out. After a forgery the payload may be unknown, and
                // then there is no name to send it under.
                CVuroRSRecoveryDecoder_receiveInd(session->decoder, sent->second.first, sent->second.second, packet,
                                                  length, false);
            }
            break;
        case 2:
            CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(session->decoder);
            break;
        case 3:
            if (!session->wire.empty()) {
                // Copied and popped before the call, because a nested callback may pop further
                // packets and would leave a reference dangling.
                const Packet next = session->wire.front();
                session->wire.pop_front();
                CVuroRSRecoveryDecoder_receiveInd(session->decoder, next.ssrc, next.seq, next.bytes.data(),
                                                  next.bytes.size(), next.isFec);
            }
            break;
        default:
            break;
    }
    --session->depth;
}

void OnUnrecoverable(void* ctx, uint32_t)
{
    // Restarts the statistics interval while the decoder is still inside a receive call.
    CVuroRSRecoveryDecoder_getMetricsAndResetInterval(static_cast<Session*>(ctx)->decoder, nullptr);
}
void OnNewBlock(void*, uint8_t) {}

// Callers pass a copy already taken off wire, not a reference into it: callbacks may pop from the
// queue before this returns.
void Deliver(Session& session, const Packet& packet)
{
    CVuroRSRecoveryDecoder_receiveInd(session.decoder, packet.ssrc, packet.seq, packet.bytes.data(),
                                      packet.bytes.size(), packet.isFec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vuro_fuzz::FuzzInput input(data, size);
    // Bits 0 and 1 go to the encoder, bit 2 caps the repair size, bit 3 installs the status
    // callbacks, and bits 4 to 7 choose what OnRecovered does.
    const uint8_t config = input.Byte();
    const auto k = static_cast<uint8_t>(1 + input.Byte() % 24);
    const auto r = static_cast<uint8_t>(1 + input.Byte() % 8);
    Session session;
    session.callbackMode = static_cast<uint8_t>(config >> 4);
    CVuroRSRecoveryEncoder* encoder =
        newCVuroRSRecoveryEncoderWithoutGetFecLevel(&session, &OnRepair, k, r, (config & 2) != 0, config & 1);
    if ((config & 4) != 0) {
        // Gives 31 to 1051 in steps of 4.
        CVuroRSRecoveryEncoder_setMaxRepairSize(encoder, static_cast<uint16_t>(31 + input.Byte() * 4));
    }
    // The ring size may be 0 or above 128, which the decoder takes as 1 and 128.
    session.decoder = newCVuroRSRecoveryDecoder(&session, &OnRecovered, input.Byte());
    if ((config & 8) != 0) {
        CVuroRSRecoveryDecoder_registerProtectionStatusCBs(session.decoder, &OnUnrecoverable, &OnNewBlock);
    }

    // The next number of each of the four streams. The first wraps to 0 after six packets, and the
    // third passes from 32767 to 32768 at its second.
    uint16_t seqs[4] = {65530, 0, 32767, 100};
    uint32_t serial = 0;
    CRsFecHeader* header = newCRsFecHeader(0);
    while (!input.Done()) {
        const uint8_t op = input.Byte();
        switch (op % 10) {
            case 0:
            case 1:
            case 2: {
                const uint32_t stream = (op >> 4) & 3;
                const size_t length = (input.Byte() * 6U) % 1503U;
                Bytes payload(length);
                // A generator seeded by the packet's serial number fills the payload, so one input
                // byte yields a whole packet and equal lengths still get different contents. The
                // high byte is taken because the low bits of such a generator repeat quickly.
                uint32_t x = ++serial * 2654435761U;
                for (uint8_t& b : payload) {
                    x = x * 1103515245U + 12345U;
                    b = static_cast<uint8_t>(x >> 24);
                }
                const uint16_t seq = seqs[stream]++;
                session.sent[payload] = {stream, seq};
                // Queued before the encoder sees it, so repair packets emitted during the call
                // line up behind the media they protect.
                session.wire.push_back({false, stream, seq, payload});
                CVuroRSRecoveryEncoder_addMediaPacket(encoder, stream, seq, payload.data(), payload.size(), false);
                break;
            }
            case 3:
            case 4:
                if (!session.wire.empty()) {
                    const Packet next = session.wire.front();
                    session.wire.pop_front();
                    Deliver(session, next);
                }
                break;
            // The front packet is lost: it leaves the link undelivered.
            case 5:
                if (!session.wire.empty()) {
                    session.wire.pop_front();
                }
                break;
            case 6:
                // The second packet overtakes the first, which may then come twice.
                if (session.wire.size() >= 2) {
                    // Copies: a callback may take packets off the wire meanwhile.
                    const Packet first = session.wire[0];
                    const Packet second = session.wire[1];
                    // With bit 4 of op set, only the first packet leaves the queue. From A, B, C
                    // the decoder then gets B and A now, and B is still in front to arrive again;
                    // without the bit only C remains.
                    session.wire.erase(session.wire.begin(), session.wire.begin() + ((op & 0x10) != 0 ? 1 : 2));
                    Deliver(session, second);
                    Deliver(session, first);
                }
                break;
            case 7: {
                // A packet of the input's own making, or a damaged one: no longer honest.
                session.honest = false;
                // Uses one of the four real stream ids with any number, so a forgery can collide
                // with a genuine packet.
                Packet forged{(op & 0x10) != 0, input.Byte() & 3U, input.Half(), {}};
                const size_t length = input.Byte();
                // Stops at the end of the input instead of padding the packet with zeros.
                for (size_t i = 0; i < length && !input.Done(); ++i) {
                    forged.bytes.push_back(input.Byte());
                }
                if (!session.wire.empty() && (op & 0x20) != 0) {
                    Packet& victim = session.wire.front();
                    if (!victim.bytes.empty()) {
                        // The mask is 1 to 255, never 0, so the byte really changes. The damaged
                        // packet stays on the link and arrives later.
                        victim.bytes[input.Byte() % victim.bytes.size()] ^=
                            static_cast<uint8_t>(1 + input.Byte() % 255);
                    }
                }
                Deliver(session, forged);
                break;
            }
            case 8:
                // The header is handed over only if it parsed. Its packet stays queued, so a
                // repair packet can arrive after its own block was flushed.
                if ((op & 0x10) != 0) {
                    CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(session.decoder);
                } else if (!session.wire.empty() && session.wire.front().isFec &&
                           CRsFecHeader_Read(header, session.wire.front().bytes.data(),
                                             session.wire.front().bytes.size()) != 0) {
                    CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(session.decoder, header);
                }
                break;
            // Also restarts the interval when no metrics are wanted: op 19 has bit 4 set and
            // passes the struct, op 9 passes null.
            default: {
                RSRecoveryMetrics metrics;
                CVuroRSRecoveryDecoder_getMetricsAndResetInterval(session.decoder,
                                                                  (op & 0x10) != 0 ? &metrics : nullptr);
                (void)CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(session.decoder);
                (void)CVuroRSRecoveryDecoder_dryRunSuccess(session.decoder);
                break;
            }
        }
    }
    // Delivers what is still on the link. Callbacks here can only take packets off, as the encoder
    // is no longer fed, so the loop ends.
    while (!session.wire.empty()) {
        const Packet next = session.wire.front();
        session.wire.pop_front();
        Deliver(session, next);
    }
    deleteCRsFecHeader(header);
    deleteCVuroRSRecoveryDecoder(session.decoder);
    deleteCVuroRSRecoveryEncoder(encoder);
    return 0;
}
