// A call over a simulated link, driven through libvuro's public C interface only.
//
// Sender: media packets go through the recovery encoder, whose repair count comes
// from the loss window; a bandwidth controller with one network monitor turns the
// receiver's feedback into the target rate of the media.
// Receiver: media and repair packets go through the recovery decoder, and every
// rebuilt packet is checked against what was sent; a feedback generator measures
// the path and its values travel back in RA feedback packets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "link.h"
#include "options.h"
#include "payload.h"
#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"
#include "vuro/loss_window.h"
#include "vuro/ra_packet.h"
#include "vuro/trel_bridge.h"

namespace {

constexpr uint32_t MEDIA_SSRC = 0x1234ABCD;
constexpr uint32_t REPAIR_SSRC = 0x1234ABCE;
constexpr uint8_t BLOCK_PACKETS = 16;  // K: media packets per block at most
constexpr uint8_t MAX_REPAIRS = 8;     // R: repair packets per block at most
constexpr uint32_t FRAME_INTERVAL_MS = 33;
constexpr size_t MAX_PAYLOAD = 1200;
// A frame at this floor still has room for the four index bytes that PayloadIndex reads.
constexpr size_t MIN_FRAME_BYTES = 8;
constexpr uint32_t PROPAGATION_MS = 25;  // each way
constexpr uint32_t QUEUE_LIMIT_MS = 400;
constexpr uint32_t RECEIVER_CLOCK_OFFSET_MS = 7777777;  // the two ends' clocks differ
constexpr uint32_t LOSS_WINDOW_REPORTS = 10;
constexpr uint32_t LOSS_WINDOW_MIN_LOSSY = 1;
// Seven words of 4 bytes make the 28 of RA_PACKET_BYTES, so the two change together: one sizes the
// buffer, the other is the length that OnPacket and OnFeedback check against.
constexpr uint32_t RA_PACKET_WORDS = 7;
constexpr uint32_t RA_PACKET_BYTES = 28;

// Sent rate over the last second.
class RateWindow {
public:
    // Calls must come in time order, because Expire stops at the first sample that is still young
    // enough.
    void Add(uint32_t nowMs, size_t bytes)
    {
        m_samples.push_back({nowMs, bytes});
        m_bytes += bytes;
    }
    // Drops samples that are 1000 ms old or older: at 1500, one from 500 goes and one from 501
    // stays. Sender::Tick calls this every millisecond, before OnFeedback reads the rates.
    void Expire(uint32_t nowMs)
    {
        while (!m_samples.empty() && nowMs - m_samples.front().ms >= 1000) {
            m_bytes -= m_samples.front().bytes;
            m_samples.pop_front();
        }
    }
    // The sum needs no division because the window is one second long. During the first second of
    // the call it covers just what has been sent so far.
    uint32_t BytesPerSecond() const { return static_cast<uint32_t>(m_bytes); }
    uint32_t PacketsPerSecond() const { return static_cast<uint32_t>(m_samples.size()); }

private:
    struct Sample {
        uint32_t ms;
        size_t bytes;
    };
    std::deque<Sample> m_samples;
    size_t m_bytes = 0;
};

// Tick produces media at m_targetBytesPerSecond and OnFeedback passes the receiver's values to the
// loss window and the monitor. The library answers through the static callbacks, which get this
// object back as a plain pointer: RepairCount, SendRepair and OnAdjustment. That pointer is why
// the object can't be copied and must stay at its address while the library objects exist.
class Sender {
public:
    // The link is kept by reference and must outlive the sender.
    Sender(BottleneckLink& link, uint32_t startBitsPerSecond) : m_link(link)
    {
        m_encoder = newCVuroRSRecoveryEncoderWithGetFecLevel(this, &Sender::RepairCount, &Sender::SendRepair,
                                                             BLOCK_PACKETS, MAX_REPAIRS, false, 1);
        m_lossWindow = VuroCLossWindow_new(LOSS_WINDOW_REPORTS, LOSS_WINDOW_MIN_LOSSY);
        m_feedback = CVuroRAFBPacket_new();
        m_controller = vuro_trel_bandwidth_controller_new(&Sender::OnAdjustment, this);
        vuro_trel_bandwidth_controller_set_config(m_controller, startBitsPerSecond, 150000, 20000000);
        m_monitor = vuro_trel_network_monitor_new(m_controller);
        // Rates are held in bytes per second and shown in bits, so a start of 1000000 bit/s
        // becomes 125000. This value holds until OnAdjustment brings another.
        m_targetBytesPerSecond = startBitsPerSecond / 8;
    }

    ~Sender()
    {
        // The monitor was created on the controller, so it goes before it.
        vuro_trel_network_monitor_destroy(m_monitor);
        vuro_trel_bandwidth_controller_destroy(m_controller);
        CVuroRAFBPacket_destroy(m_feedback);
        VuroCLossWindow_destroy(m_lossWindow);
        deleteCVuroRSRecoveryEncoder(m_encoder);
    }

    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Sends a frame when one is due, split into packets of at most MAX_PAYLOAD bytes.
    void Tick(uint32_t nowMs)
    {
        // SendRepair is given no send time by the encoder and stamps its packets with m_now, so
        // this must be set before a media packet is added.
        m_now = nowMs;
        m_sent.Expire(nowMs);
        // Frames fall at 0, 33, 66 ms and so on, about 30 a second. The window above is trimmed
        // even when no frame is due.
        if (nowMs % FRAME_INTERVAL_MS != 0) {
            return;
        }
        // The frame's packets and their repair packets share the target.
        const size_t budget = static_cast<size_t>(m_targetBytesPerSecond) * FRAME_INTERVAL_MS / 1000;
        // Rounded up: at 125000 bytes per second the budget is 4125 bytes, which gives 4 packets.
        // With one repair packet the media gets 4125 * 4 / 5 = 3300 bytes, sent as 1200, 1200 and
        // 900.
        const size_t packets = (budget + MAX_PAYLOAD - 1) / MAX_PAYLOAD;
        const size_t repairs = RepairsFor(static_cast<uint32_t>(packets));
        // RepairsFor returns at least 1, so the divisor stays above zero even when the budget and
        // the packet count are zero.
        size_t frameBytes = std::max<size_t>(budget * packets / (packets + repairs), MIN_FRAME_BYTES);
        // A host reports what its encoders would send; here that is the target itself.
        vuro_trel_bandwidth_controller_update_input_rate(m_controller, m_targetBytesPerSecond * 8);
        while (frameBytes > 0) {
            const size_t length = std::min(frameBytes, MAX_PAYLOAD);
            // Taken off before the packet is added, so that frameBytes == 0 tells the encoder that
            // this is the frame's last packet.
            frameBytes -= length;
            Packet packet;
            packet.ssrc = MEDIA_SSRC;
            // Wraps after 65535, so the receiver's bookkeeping goes by the 32-bit index in the
            // payload instead.
            packet.seq = m_seq++;
            packet.sentMs = nowMs;
            packet.bytes.resize(length);
            // The index is the size of m_lengths before the push below, which makes
            // m_lengths[index] the length of that packet. Receiver::OnRecovered depends on this,
            // so the fill must stay ahead of the push.
            FillPayload(static_cast<uint32_t>(m_lengths.size()), packet.bytes);
            m_lengths.push_back(static_cast<uint16_t>(length));
            // The media packet leaves before the repair packets that closing its block may send.
            const Packet& sent = Transmit(std::move(packet));
            CVuroRSRecoveryEncoder_addMediaPacket(m_encoder, sent.ssrc, sent.seq, sent.bytes.data(), length,
                                                  frameBytes == 0);
        }
    }

    // An RA feedback packet from the receiver.
    void OnFeedback(uint32_t nowMs, const uint32_t* words)
    {
        // A packet that fails to decode is dropped here and changes neither the repair count nor
        // the target.
        if (CVuroRAFBPacket_decode(m_feedback, words, RA_PACKET_BYTES) != 1) {
            return;
        }
        // The loss ratio is used twice: the loss window turns it into a repair level, and the
        // monitor gets it as lossRate below.
        const float loss = CVuroRAFBPacket_get_loss_ratio(m_feedback);
        VuroCLossWindow_feedbackReceived(m_lossWindow, loss, BLOCK_PACKETS);
        NetworkMonitorFeedback feedback;
        feedback.receiveRate = CVuroRAFBPacket_get_receive_rate(m_feedback);
        feedback.qdelay = CVuroRAFBPacket_get_qdelay(m_feedback);
        feedback.lossRate = loss;
        // Both send figures include repair packets and packets the link went on to drop. The
        // echoed send time is from this end's clock, so the receiver's clock offset doesn't enter
        // the round trip; 60 ms is passed on as 600.
        feedback.sendRate = m_sent.BytesPerSecond();
        feedback.pktRate = m_sent.PacketsPerSecond();
        // The receiver echoes the send time of the packet it answered.
        feedback.rtt = (nowMs - CVuroRAFBPacket_get_time_offset(m_feedback)) * 10;
        vuro_trel_network_monitor_notify_feedback(m_monitor, nowMs, &feedback);
    }

    uint32_t TargetBitsPerSecond() const { return m_targetBytesPerSecond * 8; }
    const std::vector<uint16_t>& SentLengths() const { return m_lengths; }
    uint64_t RepairPacketsSent() const { return m_repairsSent; }

private:
    // The loss window's repair count for a full block, scaled to the packets a
    // block holds, and at least one repair packet.
    uint32_t RepairsFor(uint32_t packetsInBlock) const
    {
        // Capped at the repair count the encoder was created with. The division rounds up: level 4
        // for 5 packets gives (20 + 15) / 16 = 2, and for a full block of 16 it gives 4. Level 0
        // still gives 1.
        const uint32_t level =
            std::min<uint32_t>(VuroCLossWindow_getRecommendedProtectionLevel(m_lossWindow), MAX_REPAIRS);
        return std::max<uint32_t>(1, (level * packetsInBlock + BLOCK_PACKETS - 1) / BLOCK_PACKETS);
    }

    // The link takes the packet over and may drop it, so a copy is kept for the encoder. A media
    // packet lost on the link must still enter its block, or the repair packets could not rebuild
    // it.
    const Packet& Transmit(Packet packet)
    {
        m_sent.Add(m_now, packet.bytes.size());
        m_lastSent = packet;
        m_link.Send(m_now, std::move(packet));
        return m_lastSent;
    }

    // Closes every block at the end of its frame.
    static int RepairCount(void* self, uint32_t packetsInBlock, uint32_t /*ssrc*/, uint32_t /*largestPayload*/)
    {
        // Tick splits its budget with the same function, so the share it sets aside follows the
        // count the encoder is given here.
        return static_cast<int>(static_cast<Sender*>(self)->RepairsFor(packetsInBlock));
    }

    static void SendRepair(void* self, const uint8_t* bytes, size_t length, uint32_t seq, uint32_t /*timestamp*/)
    {
        auto* sender = static_cast<Sender*>(self);
        Packet packet;
        packet.isRepair = true;
        packet.ssrc = REPAIR_SSRC;
        packet.seq = static_cast<uint16_t>(seq);
        packet.sentMs = sender->m_now;
        // The bytes are copied because the packet waits in the link's queue after this callback
        // has returned.
        packet.bytes.assign(bytes, bytes + length);
        ++sender->m_repairsSent;
        sender->Transmit(std::move(packet));
    }

    // The new target is used from the next frame that is due; a frame already sent is not changed.
    static void OnAdjustment(uint32_t /*state*/, uint32_t bandwidth, const uint32_t /*metrics*/[8], void* self)
    {
        static_cast<Sender*>(self)->m_targetBytesPerSecond = bandwidth;
    }

    BottleneckLink& m_link;
    CVuroRSRecoveryEncoder* m_encoder = nullptr;
    VuroCLossWindow* m_lossWindow = nullptr;
    CVuroRAFBPacket* m_feedback = nullptr;
    VuroTrelBandwidthController* m_controller = nullptr;
    VuroTrelNetworkMonitor* m_monitor = nullptr;
    uint32_t m_targetBytesPerSecond = 0;
    uint32_t m_now = 0;
    uint16_t m_seq = 0;
    uint64_t m_repairsSent = 0;
    RateWindow m_sent;
    Packet m_lastSent;
    std::vector<uint16_t> m_lengths;  // of every media packet sent, by index
};

// Media packets go to both the decoder and the feedback generator, repair packets to the decoder
// alone. Each media packet is tracked by its payload index in m_state, so the totals of received
// and rebuilt packets don't depend on the decoder's own metrics.
class Receiver {
public:
    // Refers to the sender's growing list rather than a copy, so the sender must outlive the
    // receiver and new lengths are seen at once.
    explicit Receiver(const std::vector<uint16_t>& sentLengths) : m_sentLengths(sentLengths)
    {
        m_decoder = newCVuroRSRecoveryDecoder(this, &Receiver::OnRecovered, 128);
        m_generator = vuro_trel_feedback_generator_new();
        m_feedback = CVuroRAFBPacket_new();
    }

    ~Receiver()
    {
        CVuroRAFBPacket_destroy(m_feedback);
        vuro_trel_feedback_generator_destroy(m_generator);
        deleteCVuroRSRecoveryDecoder(m_decoder);
    }

    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Returns true and fills words when the packet makes feedback due.
    bool OnPacket(uint32_t nowMs, const Packet& packet, uint32_t* words)
    {
        if (packet.isRepair) {
            CVuroRSRecoveryDecoder_receiveInd(m_decoder, packet.ssrc, packet.seq, packet.bytes.data(),
                                              packet.bytes.size(), true);
            return false;
        }
        // Marked before the decoder sees it, so that a packet which arrived counts as Received
        // even if the decoder were to report it as well.
        Mark(PayloadIndex(packet.bytes.data(), packet.bytes.size()), State::Received);
        CVuroRSRecoveryDecoder_receiveInd(m_decoder, packet.ssrc, packet.seq, packet.bytes.data(), packet.bytes.size(),
                                          false);
        NetworkMetricFeedback values;
        // Arrival times are on the receiver's shifted clock and send times on the sender's, so
        // their difference includes a constant offset that the generator has to cope with.
        const uint32_t receiverNow = nowMs + RECEIVER_CLOCK_OFFSET_MS;
        if (vuro_trel_feedback_generator_on_rtp_received(m_generator, receiverNow, packet.ssrc, packet.seq,
                                                         static_cast<uint32_t>(packet.bytes.size()), packet.sentMs * 10,
                                                         receiverNow * 10, &values) != 1) {
            return false;
        }
        // The delay is passed on in 16 bits; clamping makes a larger one read as 65535 instead of
        // wrapping to a small value.
        const uint16_t qdelay = static_cast<uint16_t>(std::min<uint32_t>(values.qdelay, 0xFFFF));
        return CVuroRAFBPacket_encode(m_feedback, words, RA_PACKET_WORDS, packet.ssrc, values.lossRatio, qdelay,
                                      values.receiveRate, packet.sentMs) == RA_PACKET_BYTES;
    }

    // Loss before and after repair over the interval since the last call, in percent.
    void IntervalLoss(double& before, double& after)
    {
        RSRecoveryMetrics metrics;
        // The call also starts a new interval, so a second call within the same second would split
        // that second's loss.
        CVuroRSRecoveryDecoder_getMetricsAndResetInterval(m_decoder, &metrics);
        // The metrics are fractions of 255: a value of 51 gives 20 percent.
        before = metrics.lossBeforeRecovery * 100.0 / 255.0;
        after = metrics.lossAfterRecovery * 100.0 / 255.0;
    }

    uint64_t Received() const { return m_count[static_cast<int>(State::Received)]; }
    uint64_t Recovered() const { return m_count[static_cast<int>(State::Recovered)]; }
    uint64_t Mismatches() const { return m_mismatches; }

private:
    enum class State : uint8_t { Missing, Received, Recovered };

    // The first state a packet gets is final: duplicates and later reports are not counted again.
    // Gaps left when the table grows are Missing, and a payload without an index is ignored.
    void Mark(int64_t index, State state)
    {
        if (index < 0) {
            return;
        }
        if (static_cast<size_t>(index) >= m_state.size()) {
            m_state.resize(static_cast<size_t>(index) + 1, State::Missing);
        }
        if (m_state[static_cast<size_t>(index)] == State::Missing) {
            m_state[static_cast<size_t>(index)] = state;
            ++m_count[static_cast<int>(state)];
        }
    }

    // Every rebuilt packet must be, byte for byte, a packet that was sent.
    static void OnRecovered(void* self, const uint8_t* bytes, size_t length)
    {
        auto* receiver = static_cast<Receiver*>(self);
        const int64_t index = PayloadIndex(bytes, length);
        // The index comes from the rebuilt bytes themselves, so it is checked against the list and
        // the length before it is used to generate the expected payload.
        bool same = index >= 0 && static_cast<size_t>(index) < receiver->m_sentLengths.size() &&
                    receiver->m_sentLengths[static_cast<size_t>(index)] == length;
        if (same) {
            std::vector<uint8_t> expected(length);
            FillPayload(static_cast<uint32_t>(index), expected);
            same = std::memcmp(expected.data(), bytes, length) == 0;
        }
        if (!same) {
            ++receiver->m_mismatches;
            return;
        }
        receiver->Mark(index, State::Recovered);
    }

    const std::vector<uint16_t>& m_sentLengths;
    CVuroRSRecoveryDecoder* m_decoder = nullptr;
    VuroTrelFeedbackGenerator* m_generator = nullptr;
    CVuroRAFBPacket* m_feedback = nullptr;
    std::vector<State> m_state;
    // Indexed by State; the slot of Missing stays zero because Mark is called with the other two
    // states.
    uint64_t m_count[3] = {0, 0, 0};
    uint64_t m_mismatches = 0;
};

// The bottleneck halves at a third of the call and comes back at two thirds.
uint32_t CapacityAt(const CallOptions& options, uint32_t nowMs)
{
    // For 60 seconds at 2000 kbit/s, the capacity is 1000 kbit/s from 20000 ms up to 39999 ms and
    // 2000 kbit/s otherwise.
    const uint32_t third = options.durationSeconds * 1000 / 3;
    const uint32_t bps = options.capacityKbps * 1000;
    return nowMs >= third && nowMs < 2 * third ? bps / 2 : bps;
}

struct Feedback {
    uint32_t arrivalMs;
    uint32_t words[RA_PACKET_WORDS];
};

// Runs both ends in one loop with a step of 1 ms of simulated time, without waiting for real time.
// The link, sender and receiver are declared in this order because each refers to the one before
// it and is destroyed first.
int RunCall(const CallOptions& options)
{
    BottleneckLink link(options.seed, options.lossPercent / 100.0, PROPAGATION_MS, QUEUE_LIMIT_MS);
    // The media starts at half the capacity, which leaves the controller room to raise it.
    Sender sender(link, options.capacityKbps * 1000 / 2);
    Receiver receiver(sender.SentLengths());
    std::deque<Feedback> backward;  // the feedback path loses nothing and has no queue

    if (options.csv) {
        std::printf("second,capacity_kbps,target_kbps,queue_delay_ms,loss_before_pct,loss_after_pct\n");
    } else {
        std::printf("%6s %12s %12s %10s %13s %12s\n", "time", "capacity", "target", "delay", "loss before",
                    "loss after");
    }
    const uint32_t endMs = options.durationSeconds * 1000;
    for (uint32_t now = 0; now < endMs; ++now) {
        // Set before Tick, because the link works out a packet's departure from the capacity at
        // the moment it is sent. Packets already queued keep their times when the capacity
        // changes.
        link.SetCapacity(CapacityAt(options, now));
        sender.Tick(now);
        for (const Packet& packet : link.Receive(now)) {
            Feedback feedback{now + PROPAGATION_MS, {}};
            if (receiver.OnPacket(now, packet, feedback.words)) {
                backward.push_back(feedback);
            }
        }
        // Entries are queued with a constant delay and so stand in arrival order; looking at the
        // front is enough. Feedback is handled after Tick, so it affects later frames.
        while (!backward.empty() && backward.front().arrivalMs <= now) {
            sender.OnFeedback(now, backward.front().words);
            backward.pop_front();
        }
        // True for the first time at 999, when the milliseconds 0 to 999 have been played, and the
        // row is labelled second 1.
        if ((now + 1) % 1000 == 0) {
            double before = 0;
            double after = 0;
            receiver.IntervalLoss(before, after);
            const unsigned second = (now + 1) / 1000;
            const double delayMs = link.QueueDelayMs(now) + PROPAGATION_MS;
            if (options.csv) {
                std::printf("%u,%u,%u,%.1f,%.2f,%.2f\n", second, link.Capacity() / 1000,
                            sender.TargetBitsPerSecond() / 1000, delayMs, before, after);
            } else {
                std::printf("%5us %7u kbps %7u kbps %7.0f ms %12.1f%% %11.1f%%\n", second, link.Capacity() / 1000,
                            sender.TargetBitsPerSecond() / 1000, delayMs, before, after);
            }
        }
    }

    const uint64_t sent = sender.SentLengths().size();
    const uint64_t lost = sent - receiver.Received();
    const uint64_t unrepaired = lost - receiver.Recovered();
    // With --csv the summary goes to stderr, so that stdout holds nothing but the table.
    FILE* out = options.csv ? stderr : stdout;
    std::fprintf(out,
                 "\nmedia packets sent %llu, lost on the link %llu (%.2f%%), rebuilt %llu, lost after repair %llu "
                 "(%.2f%%)\nrepair packets sent %llu; rebuilt packets that differ from what was sent: %llu\n",
                 static_cast<unsigned long long>(sent), static_cast<unsigned long long>(lost),
                 sent ? 100.0 * static_cast<double>(lost) / static_cast<double>(sent) : 0.0,
                 static_cast<unsigned long long>(receiver.Recovered()), static_cast<unsigned long long>(unrepaired),
                 sent ? 100.0 * static_cast<double>(unrepaired) / static_cast<double>(sent) : 0.0,
                 static_cast<unsigned long long>(sender.RepairPacketsSent()),
                 static_cast<unsigned long long>(receiver.Mismatches()));
    // Packets left unrepaired don't fail the run; a rebuilt packet with wrong content does.
    return receiver.Mismatches() == 0 ? 0 : 1;
}

}  // namespace

// Exits with 0 after --help or a run without mismatches, 1 after a run with mismatches and 2 for a
// bad command line.
int main(int argc, char** argv)
{
    CallOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        if (error.empty()) {
            std::fputs(Usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "call: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    return RunCall(options);
}
