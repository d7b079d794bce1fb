// Every entry point given NULL where a pointer goes, one argument at a time. A
// NULL handle, or a NULL buffer with a length, does nothing and answers the
// function's refusal value; a NULL out-parameter is not written; where NULL has
// a meaning of its own (a callback, a context, the ignored object of the raw
// header readers) it keeps it. Each row runs in a process of its own under
// CTest, so a row that crashes names its export.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "vuro/fec_decoder.h"
#include "vuro/fec_encoder.h"
#include "vuro/fec_header.h"
#include "vuro/fec_level.h"
#include "vuro/log.h"
#include "vuro/loss_window.h"
#include "vuro/ra_packet.h"
#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/feedback_generator.hpp"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel/network_warn.hpp"
#include "vuro/trel/qos_viz.hpp"
#include "vuro/trel_bridge.h"

namespace {

namespace trel = DALKVURO::trel;

// The stream and sequence numbers differ from the refusal values the rows expect (0, -1 and
// 0xFFFF), so a value read from a live object cannot pass for a refusal. For instance, get_ssrc
// answers 0 for a NULL packet, but 7 for a packet that was given this stream.
constexpr uint32_t SSRC = 7;
constexpr uint16_t SEQ = 100;
// Fills memory before a call that must either leave it alone or overwrite it. Four such bytes read
// as the 32-bit value 0xABABABAB in either byte order, which is the form the word-sized checks
// use.
constexpr uint8_t SENTINEL = 0xAB;

// One live object of each family, for the rows that give NULL to an argument
// other than the handle, and a serialised version-1 header of one packet.
struct Live {
    // The member initialisers have run by now, so header and wire are ready for use. The values
    // set here are nonzero once serialised, so the raw reader rows can tell a real answer from the
    // refusal 0: one source symbol and two repair symbols read back as a symbol count of 3, the
    // block number as 5 and the index as 1.
    Live()
    {
        CRsFecHeader_AddSourceSymbol(header, SSRC, SEQ, false);
        CRsFecHeader_SetNumRepairSymbols(header, 2);
        CRsFecHeader_SetSourceBlockNumber(header, 5);
        CRsFecHeader_SetEncSymIdx(header, 1);
        // Must follow the setters, because wire takes the values the header holds at this moment.
        // The returned length is kept since the buffer is larger: rows that parse wire pass
        // wireLength, not 64.
        wireLength = CRsFecHeader_Generate(header, wire.data(), wire.size());
        // Overwrites the zeros from the member initialiser, so that the metrics row can prove its
        // zeros were written by the call.
        std::memset(&metrics, SENTINEL, sizeof(metrics));
    }
    // Frees every handle that the member initialisers made. The monitor was made from the
    // controller and therefore goes first, while the controller still exists.
    ~Live()
    {
        vuro_trel_network_monitor_destroy(monitor);
        vuro_trel_bandwidth_controller_destroy(controller);
        vuro_trel_feedback_generator_destroy(generator);
        CVuroRAFBPacket_destroy(packet);
        VuroCLossWindow_destroy(window);
        deleteVuroFecLevel(level);
        deleteCVuroRSRecoveryDecoder(decoder);
        deleteCVuroRSRecoveryEncoder(encoder);
        deleteCRsFecHeader(header);
    }
    // A copy would hold the same raw handles and destroy them a second time. The encoder and the
    // controller were also given the address of this very object, which a copy would not have.
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;

    // Repair callback of the encoders made with a Live as context. It only counts calls; a row
    // that needs the packet bytes brings its own callback.
    static void Send(void* ctx, const uint8_t* /*packet*/, size_t /*length*/, uint32_t /*seq*/, uint32_t /*ts*/)
    {
        ++static_cast<Live*>(ctx)->repairsSent;
    }
    // Adjustment callback of the controller, counting into the Live passed as user data. It
    // dereferences that pointer, so a controller made with NULL user data must not be fed reports;
    // the row that makes one destroys it straight away.
    static void Adjusted(uint32_t /*state*/, uint32_t /*bandwidth*/, const uint32_t* /*metrics*/, void* userData)
    {
        ++static_cast<Live*>(userData)->adjustments;
    }

    // Both counters start at zero for each row, as each row gets its own Live. They stand before
    // the handles so that they are set before any callback target is handed out.
    int repairsSent = 0;
    int adjustments = 0;
    CRsFecHeader* header = newCRsFecHeader(1);
    // Blocks of two packets with one repair packet.
    CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(this, Send, 2, 1, false, 0);
    // Made without a context or a callback, which is enough for the rows that use it: they check
    // refusals and the registering of callbacks, not rebuilt packets.
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, 16);
    VuroFecLevel* level = newVuroFecLevel();
    VuroCLossWindow* window = VuroCLossWindow_new(4, 1);
    CVuroRAFBPacket* packet = CVuroRAFBPacket_new();
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(Adjusted, this);
    // Takes the controller from the line above. Members are initialised in declaration order, so
    // moving this line above it would pass a pointer that is not set yet.
    VuroTrelNetworkMonitor* monitor = vuro_trel_network_monitor_new(controller);
    VuroTrelFeedbackGenerator* generator = vuro_trel_feedback_generator_new();

    // Allocated before the constructor body serialises the header into it, and not resized
    // afterwards.
    std::vector<uint8_t> wire = std::vector<uint8_t>(64, 0);
    size_t wireLength = 0;
    // Ten bytes of payload for the encoder and decoder rows. No row checks their value, only
    // whether the packet is taken.
    std::vector<uint8_t> media = std::vector<uint8_t>(10, 0x5A);
    RSRecoveryMetrics metrics{};
};

// The logging callbacks of the rows that look at what is logged.
int g_lines = 0;
// Lets every level through, so that in the row with no trace callback the filter is not what keeps
// the line back.
bool Everything(int32_t /*level*/)
{
    return true;
}
// Counts lines in a global because this callback has no context argument. The count outlives a
// row, so a row that reads it sets it to zero first.
void Count(int32_t /*level*/, const char* /*text*/)
{
    ++g_lines;
}

// One call with NULL in one place. The check is a plain function pointer, so the lambdas in the
// table cannot capture anything: whatever they need comes through the Live argument or a constant
// at namespace scope.
struct Row {
    // Must be spelled exactly as in the list of exports, including any namespace, because the
    // table test compares the two as strings.
    const char* exportName;
    // Names the parameter and completes the test name. Rows for the same export need different
    // values here, or two tests would share a name.
    const char* nullArgument;
    void (*check)(Live& live);
};

// The rows, grouped by header. Each gives NULL to one argument.
const Row ROWS[] = {
    // vuro/fec_header.h
    {"deleteCRsFecHeader", "header", [](Live&) { deleteCRsFecHeader(nullptr); }},
    {"CRsFecHeader_Clear", "header", [](Live&) { CRsFecHeader_Clear(nullptr); }},
    {"CRsFecHeader_Generate", "header",
     [](Live& live) {
         // The buffer really has the length it claims, so the NULL header is the only reason to
         // refuse. The sentinel then shows that not a byte was written.
         std::vector<uint8_t> out(64, SENTINEL);
         EXPECT_EQ(CRsFecHeader_Generate(nullptr, out.data(), out.size()), 0U);
         EXPECT_EQ(out, std::vector<uint8_t>(64, SENTINEL));
         (void)live;
     }},
    {"CRsFecHeader_Generate", "out", [](Live& live) { EXPECT_EQ(CRsFecHeader_Generate(live.header, nullptr, 64), 0U); }},
    {"CRsFecHeader_Read", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_Read(nullptr, live.wire.data(), live.wireLength), 0U); }},
    {"CRsFecHeader_Read", "in", [](Live& live) { EXPECT_EQ(CRsFecHeader_Read(live.header, nullptr, 20), 0U); }},
    {"CRsFecHeader_AddSourceSymbol", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_AddSourceSymbol(nullptr, SSRC, SEQ + 1, false), 0); }},
    {"CRsFecHeader_SetFragToResgisteredSymbol", "header",
     [](Live&) { EXPECT_FALSE(CRsFecHeader_SetFragToResgisteredSymbol(nullptr, SSRC, SEQ, true)); }},
    {"CRsFecHeader_SetEncSymIdx", "header", [](Live&) { CRsFecHeader_SetEncSymIdx(nullptr, 3); }},
    {"CRsFecHeader_SetSourceBlockNumber", "header", [](Live&) { CRsFecHeader_SetSourceBlockNumber(nullptr, 3); }},
    {"CRsFecHeader_SetNumRepairSymbols", "header", [](Live&) { CRsFecHeader_SetNumRepairSymbols(nullptr, 3); }},
    {"CRsFecHeader_SetVersion", "header", [](Live&) { CRsFecHeader_SetVersion(nullptr, 0); }},
    {"CRsFecHeader_GetCurrentHeaderLen", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetCurrentHeaderLen(nullptr), 0U); }},
    {"CRsFecHeader_GetNumExtraFragments", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_GetNumExtraFragments(nullptr), 0U); }},
    {"CRsFecHeader_GetNumPackets", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetNumPackets(nullptr), 0); }},
    {"CRsFecHeader_GetNumRepairSymbols", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetNumRepairSymbols(nullptr), 0); }},
    {"CRsFecHeader_GetNumSymBySSRC", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetNumSymBySSRC(nullptr, SSRC), 0); }},
    {"CRsFecHeader_GetSeqStartBySSRC", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_GetSeqStartBySSRC(nullptr, SSRC), 0xFFFF); }},
    {"CRsFecHeader_GetSeqCountBySSRC", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetSeqCountBySSRC(nullptr, SSRC), 0); }},
    {"CRsFecHeader_GetPositionSSRCSeq", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_GetPositionSSRCSeq(nullptr, SSRC, SEQ), -1); }},
    {"CRsFecHeader_GetFragmentationSSRCSeq", "header",
     [](Live&) { EXPECT_FALSE(CRsFecHeader_GetFragmentationSSRCSeq(nullptr, SSRC, SEQ)); }},
    {"CRsFecHeader_GetFragmentationByPosition", "header",
     [](Live&) { EXPECT_FALSE(CRsFecHeader_GetFragmentationByPosition(nullptr, 0)); }},
    {"CRsFecHeader_GetVersion", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetVersion(nullptr), 0); }},
    {"CRsFecHeader_GetEncSymIdx", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetEncSymIdx(nullptr), 0); }},
    {"CRsFecHeader_GetEncSymCount", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetEncSymCount(nullptr), 0); }},
    {"CRsFecHeader_GetSrcSymCount", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetSrcSymCount(nullptr), 0); }},
    {"CRsFecHeader_GetRefCount", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetRefCount(nullptr), 0); }},
    {"CRsFecHeader_GetRefIndex", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetRefIndex(nullptr, SSRC), -1); }},
    {"CRsFecHeader_GetSourceBlockNumber", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_GetSourceBlockNumber(nullptr), 0); }},
    {"CRsFecHeader_GetCheckSum", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetCheckSum(nullptr), 0U); }},
    {"CRsFecHeader_GetStreamNoSSRC", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetStreamNoSSRC(nullptr, 0), 0U); }},
    {"CRsFecHeader_GetStrSeqStart", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetStrSeqStart(nullptr, 0), 0); }},
    {"CRsFecHeader_GetSeqCount", "header", [](Live&) { EXPECT_EQ(CRsFecHeader_GetSeqCount(nullptr, 0), 0); }},
    {"CRsFecHeader_GetFragmentationMap", "header",
     [](Live&) { EXPECT_EQ(CRsFecHeader_GetFragmentationMap(nullptr, 0), 0U); }},
    {"CRsFecHeader_GetPresentsMap", "header",
     [](Live&) {
         // Both outputs start with values that are not the expected ones. A NULL header does not
         // leave them alone, as other refusals do, but sets them to an empty map: NULL and 0.
         const uint8_t* map = &SENTINEL;
         uint16_t length = 1;
         CRsFecHeader_GetPresentsMap(nullptr, 0, &map, &length);
         EXPECT_EQ(map, nullptr);
         EXPECT_EQ(length, 0);
     }},
    {"CRsFecHeader_GetPresentsMap", "map",
     [](Live& live) {
         // Starts at 0, so the 14 shows that the length is still written when the map pointer is
         // missing.
         uint16_t length = 0;
         CRsFecHeader_GetPresentsMap(live.header, 0, nullptr, &length);
         EXPECT_EQ(length, 14);
     }},
    {"CRsFecHeader_GetPresentsMap", "length",
     [](Live& live) {
         // The reverse of the row before: the map is still delivered when nobody asks for its
         // length.
         const uint8_t* map = nullptr;
         CRsFecHeader_GetPresentsMap(live.header, 0, &map, nullptr);
         EXPECT_NE(map, nullptr);
     }},
    // The raw readers ignore their object, and refuse a NULL serialised header.
    {"CRsFecHeader_SetEncSymIdxOnHeader", "header",
     [](Live& live) {
         // Changes the index in wire from 1 to 9 and reads it back, both without an object. The
         // change stays within this row, as the next one gets a newly serialised header; the
         // reader row further down relies on finding 1.
         CRsFecHeader_SetEncSymIdxOnHeader(nullptr, 9, live.wire.data());
         EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(nullptr, live.wire.data()), 9);
     }},
    {"CRsFecHeader_SetEncSymIdxOnHeader", "bytes", [](Live& live) { CRsFecHeader_SetEncSymIdxOnHeader(live.header, 9, nullptr); }},
    {"CRsFecHeader_GetVersionFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetVersionFromHeader(nullptr, live.wire.data()), 1); }},
    {"CRsFecHeader_GetVersionFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetVersionFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetEncSymIdxFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(nullptr, live.wire.data()), 1); }},
    {"CRsFecHeader_GetEncSymIdxFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetEncSymCountFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetEncSymCountFromHeader(nullptr, live.wire.data()), 3); }},
    {"CRsFecHeader_GetEncSymCountFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetEncSymCountFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetSrcSymCountFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetSrcSymCountFromHeader(nullptr, live.wire.data()), 1); }},
    {"CRsFecHeader_GetSrcSymCountFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetSrcSymCountFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetRefCountFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetRefCountFromHeader(nullptr, live.wire.data()), 1); }},
    {"CRsFecHeader_GetRefCountFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetRefCountFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetSourceBlockNumberFromHeader", "header",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetSourceBlockNumberFromHeader(nullptr, live.wire.data()), 5); }},
    {"CRsFecHeader_GetSourceBlockNumberFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetSourceBlockNumberFromHeader(live.header, nullptr), 0); }},
    {"CRsFecHeader_GetLengthFromHeader", "header",
     [](Live& live) {
         // The bytes are given with their exact length, and the answer must be that same length,
         // so the header accounts for everything Generate wrote.
         EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, live.wire.data(), live.wireLength), live.wireLength);
     }},
    {"CRsFecHeader_GetLengthFromHeader", "bytes",
     [](Live& live) { EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(live.header, nullptr, 64), 0U); }},
    {"CRsFecHeader_ReadSSRCEntryFromHeader", "header",
     [](Live& live) {
         SSRCEntry entry;
         // The sentinel in the entry makes a write visible. The source bytes are good and start at
         // byte 8 of the header, with the length reduced by the same 8, so only the missing object
         // can cause the 0.
         std::memset(&entry, SENTINEL, sizeof(entry));
         EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(nullptr, &entry, live.wire.data() + 8, live.wireLength - 8, 1),
                   0U);
         EXPECT_EQ(entry.m_StreamNoSSRC, 0xABABABABU);
     }},
    {"CRsFecHeader_ReadSSRCEntryFromHeader", "out",
     [](Live& live) {
         SSRCEntry entry{};
         const size_t length = live.wireLength - 8;
         // First reads the entry with a place to put it, to learn how many bytes it takes. The
         // call without that place must then answer the same number, so a caller can step over an
         // entry without storing it.
         const size_t expected = CRsFecHeader_ReadSSRCEntryFromHeader(live.header, &entry, live.wire.data() + 8, length, 1);
         // Without this check two refusals, 0 and 0, would compare equal and the row would pass
         // for the wrong reason.
         EXPECT_GT(expected, 0U);
         EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(live.header, nullptr, live.wire.data() + 8, length, 1), expected);
     }},
    {"CRsFecHeader_ReadSSRCEntryFromHeader", "entry",
     [](Live& live) {
         SSRCEntry entry{};
         // The length of 32 promises bytes that the NULL pointer does not have, so the length
         // alone must not make the reader go ahead.
         EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(live.header, &entry, nullptr, 32, 1), 0U);
     }},
    {"CRsFecHeader_SetPrintErrorFlag", "header", [](Live&) { CRsFecHeader_SetPrintErrorFlag(nullptr, true); }},

    // vuro/fec_encoder.h
    {"newCVuroRSRecoveryEncoderWithoutGetFecLevel", "ctx",
     [](Live& live) {
         // A block of one packet closes with the first packet, so the single add call also gets to
         // the point where a repair packet is due. With neither context nor callback there is
         // nobody to give it to, yet the media packet must still be answered with 1.
         CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(nullptr, nullptr, 1, 1, false, 0);
         ASSERT_NE(encoder, nullptr);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), true), 1);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    {"newCVuroRSRecoveryEncoderWithoutGetFecLevel", "send",
     [](Live& live) {
         // The same block of one packet, now with a real context, so that the missing callback
         // alone is tried. A context must not be taken as a sign that there is a callback.
         CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(&live, nullptr, 1, 1, false, 1);
         ASSERT_NE(encoder, nullptr);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), true), 1);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    {"newCVuroRSRecoveryEncoderWithGetFecLevel", "ctx",
     [](Live& live) {
         // The form with a level callback, given none: K and R decide the block, so it closes at
         // the first packet here too and finds no send callback.
         CVuroRSRecoveryEncoder* encoder =
             newCVuroRSRecoveryEncoderWithGetFecLevel(nullptr, nullptr, nullptr, 1, 1, false, 0);
         ASSERT_NE(encoder, nullptr);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), true), 1);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    // Without a level callback the block closes at K with R repair packets.
    {"newCVuroRSRecoveryEncoderWithGetFecLevel", "level",
     [](Live& live) {
         // K is 1 and R is 2, which differ so that the count below tells which one set the number
         // of repair packets.
         CVuroRSRecoveryEncoder* encoder =
             newCVuroRSRecoveryEncoderWithGetFecLevel(&live, nullptr, Live::Send, 1, 2, false, 1);
         ASSERT_NE(encoder, nullptr);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), true), 1);
         // Both calls come from the local encoder, as the one in Live has been given no packet in
         // this row.
         EXPECT_EQ(live.repairsSent, 2);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    {"newCVuroRSRecoveryEncoderWithGetFecLevel", "send",
     [](Live& live) {
         // Here only the callbacks are missing. The block closes at once, and the add call must
         // answer 1 without sending anything.
         CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithGetFecLevel(&live, nullptr, nullptr, 1, 1, false, 0);
         ASSERT_NE(encoder, nullptr);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), true), 1);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    {"deleteCVuroRSRecoveryEncoder", "encoder", [](Live&) { deleteCVuroRSRecoveryEncoder(nullptr); }},
    {"CVuroRSRecoveryEncoder_setNandK", "encoder", [](Live&) { CVuroRSRecoveryEncoder_setNandK(nullptr, 4, 2); }},
    {"CVuroRSRecoveryEncoder_addMediaPacket", "encoder",
     [](Live& live) {
         // The packet itself is valid, so the 0 can only come from the missing encoder.
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(nullptr, SSRC, SEQ, live.media.data(), live.media.size(), true), 0);
     }},
    // Refused and not counted: the block of two still closes at the second packet taken.
    {"CVuroRSRecoveryEncoder_addMediaPacket", "data",
     [](Live& live) {
         // The length of 10 makes this a NULL buffer with a length, which is refused, and not an
         // empty packet.
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(live.encoder, SSRC, SEQ, nullptr, 10, false), 0);
         EXPECT_EQ(live.repairsSent, 0);
         const uint8_t* bytes = live.media.data();
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(live.encoder, SSRC, SEQ + 1, bytes, live.media.size(), false), 1);
         // Had the refused packet been counted, SEQ + 1 would have been the second of the block
         // and this would already read 1. It takes SEQ + 2 to close the block and send the one
         // repair packet.
         EXPECT_EQ(live.repairsSent, 0);
         EXPECT_EQ(CVuroRSRecoveryEncoder_addMediaPacket(live.encoder, SSRC, SEQ + 2, bytes, live.media.size(), false), 1);
         EXPECT_EQ(live.repairsSent, 1);
     }},
    {"CVuroRSRecoveryEncoder_setMaxRepairSize", "encoder", [](Live&) { CVuroRSRecoveryEncoder_setMaxRepairSize(nullptr, 900); }},
    {"CVuroRSRecoveryEncoder_getMaxRepairSize", "encoder",
     [](Live&) { EXPECT_EQ(CVuroRSRecoveryEncoder_getMaxRepairSize(nullptr), 0); }},
    {"CVuroRSRecoveryEncoder_toggleMultiSsrc", "encoder", [](Live&) { CVuroRSRecoveryEncoder_toggleMultiSsrc(nullptr, true); }},
    {"CVuroRSRecoveryEncoder_multiSsrc", "encoder", [](Live&) { EXPECT_FALSE(CVuroRSRecoveryEncoder_multiSsrc(nullptr)); }},
    {"CVuroRSRecoveryEncoder_disableUseOfLevelHandler", "encoder",
     [](Live&) { CVuroRSRecoveryEncoder_disableUseOfLevelHandler(nullptr); }},

    // vuro/fec_decoder.h
    {"newCVuroRSRecoveryDecoder", "ctx",
     [](Live&) {
         // Neither the context nor the callback is needed to make a decoder, so NULL here is not a
         // refusal.
         CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(nullptr, nullptr, 8);
         EXPECT_NE(decoder, nullptr);
         deleteCVuroRSRecoveryDecoder(decoder);
     }},
    // Rebuilt packets are dropped: the call still answers that it rebuilt the block.
    {"newCVuroRSRecoveryDecoder", "recovered",
     [](Live& live) {
         // Collects the repair packets of the encoder below, whose context is the address of this
         // vector. It is declared first so that it outlives the encoder.
         std::vector<std::vector<uint8_t>> repairs;
         CVuroRSRecoveryEncoder* encoder = newCVuroRSRecoveryEncoderWithoutGetFecLevel(
             &repairs,
             [](void* ctx, const uint8_t* bytes, size_t length, uint32_t, uint32_t) {
                 // The bytes are copied because the decoder gets them later, after this callback
                 // has returned. The vector arrives as the context, since a lambda with a capture
                 // would not convert to the C callback type.
                 static_cast<std::vector<std::vector<uint8_t>>*>(ctx)->emplace_back(bytes, bytes + length);
             },
             1, 1, false, 0);
         CVuroRSRecoveryEncoder_addMediaPacket(encoder, SSRC, SEQ, live.media.data(), live.media.size(), false);
         // Stops the row before repairs[0] is read if the encoder sent nothing. One is the
         // expected number: K and R are both 1, so one media packet gives one repair packet.
         ASSERT_EQ(repairs.size(), 1U);
         CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(&live, nullptr, 8);
         // The decoder is given the repair packet only, never the media packet. With one source
         // packet in the block that is enough to rebuild it, so the 1 reports a recovery even
         // though no callback takes the result.
         EXPECT_EQ(CVuroRSRecoveryDecoder_receiveInd(decoder, 0, 1, repairs[0].data(), repairs[0].size(), true), 1);
         deleteCVuroRSRecoveryDecoder(decoder);
         deleteCVuroRSRecoveryEncoder(encoder);
     }},
    {"deleteCVuroRSRecoveryDecoder", "decoder", [](Live&) { deleteCVuroRSRecoveryDecoder(nullptr); }},
    {"CVuroRSRecoveryDecoder_receiveInd", "decoder",
     [](Live& live) {
         // Uses a payload that does exist, so that the decoder is the only argument missing.
         EXPECT_EQ(CVuroRSRecoveryDecoder_receiveInd(nullptr, SSRC, SEQ, live.media.data(), live.media.size(), false), 0);
     }},
    {"CVuroRSRecoveryDecoder_receiveInd", "data",
     [](Live& live) {
         // Tried with both values of the last argument, which is true where a repair packet is
         // handed in, so that media and repair input each refuse a NULL buffer with a length.
         EXPECT_EQ(CVuroRSRecoveryDecoder_receiveInd(live.decoder, SSRC, SEQ, nullptr, 10, false), 0);
         EXPECT_EQ(CVuroRSRecoveryDecoder_receiveInd(live.decoder, SSRC, SEQ, nullptr, 10, true), 0);
     }},
    {"CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader", "decoder",
     [](Live& live) { CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(nullptr, live.header); }},
    {"CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader", "header",
     [](Live& live) { CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(live.decoder, nullptr); }},
    {"CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader", "decoder",
     [](Live&) { CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(nullptr); }},
    {"CVuroRSRecoveryDecoder_getLastBlockRecoveryCount", "decoder",
     [](Live&) { EXPECT_EQ(CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(nullptr), 0); }},
    {"CVuroRSRecoveryDecoder_dryRunSuccess", "decoder",
     [](Live&) { EXPECT_EQ(CVuroRSRecoveryDecoder_dryRunSuccess(nullptr), 0); }},
    {"CVuroRSRecoveryDecoder_registerProtectionStatusCBs", "decoder",
     [](Live&) { CVuroRSRecoveryDecoder_registerProtectionStatusCBs(nullptr, nullptr, nullptr); }},
    {"CVuroRSRecoveryDecoder_registerProtectionStatusCBs", "unrecoverable",
     [](Live& live) {
         // Only one of the two callbacks is missing; the other does nothing. Leaving one out must
         // not prevent the other from being registered.
         CVuroRSRecoveryDecoder_registerProtectionStatusCBs(live.decoder, nullptr, [](void*, uint8_t) {});
     }},
    {"CVuroRSRecoveryDecoder_registerProtectionStatusCBs", "newBlock",
     [](Live& live) {
         // The mirror of the row above, with the other callback left out.
         CVuroRSRecoveryDecoder_registerProtectionStatusCBs(live.decoder, [](void*, uint32_t) {}, nullptr);
     }},
    // No decoder reports an empty interval.
    {"CVuroRSRecoveryDecoder_getMetricsAndResetInterval", "decoder",
     [](Live& live) {
         CVuroRSRecoveryDecoder_getMetricsAndResetInterval(nullptr, &live.metrics);
         // The constructor of Live filled the structure with sentinel bytes, so these zeros were
         // written by the call. A missing decoder therefore still fills in the output, unlike a
         // refusal that leaves it alone.
         EXPECT_EQ(live.metrics.mediaPackets, 0U);
         EXPECT_EQ(live.metrics.lossAfterRecovery, 0);
         EXPECT_EQ(live.metrics.fecPackets, 0U);
         EXPECT_FALSE(live.metrics.flag);
     }},
    {"CVuroRSRecoveryDecoder_getMetricsAndResetInterval", "metrics",
     [](Live& live) { CVuroRSRecoveryDecoder_getMetricsAndResetInterval(live.decoder, nullptr); }},

    // vuro/fec_level.h
    {"deleteVuroFecLevel", "level", [](Live&) { deleteVuroFecLevel(nullptr); }},
    {"VuroFecLevel_BlockProtectionLevel", "level",
     [](Live&) { EXPECT_EQ(VuroFecLevel_BlockProtectionLevel(nullptr, 100000, 10, 1000, 1200), 0); }},
    {"VuroFecLevel_setMaxN", "level", [](Live&) { VuroFecLevel_setMaxN(nullptr, 40); }},
    {"VuroFecLevel_setMaxFecRate", "level", [](Live&) { VuroFecLevel_setMaxFecRate(nullptr, 40); }},
    {"VuroFecLevel_maxFecRate", "level", [](Live&) { EXPECT_EQ(VuroFecLevel_maxFecRate(nullptr), 0U); }},
    {"VuroFecLevel_setFecFillLevel", "level", [](Live&) { VuroFecLevel_setFecFillLevel(nullptr, 40); }},
    {"VuroFecLevel_setForceFecProtection", "level", [](Live&) { VuroFecLevel_setForceFecProtection(nullptr, 40); }},
    {"VuroFecLevel_setMinimumFecBurstProt", "level", [](Live&) { VuroFecLevel_setMinimumFecBurstProt(nullptr, 2); }},
    {"VuroFecLevel_setFecFactor", "level", [](Live&) { VuroFecLevel_setFecFactor(nullptr, 0.5f); }},

    // vuro/loss_window.h
    {"VuroCLossWindow_destroy", "window", [](Live&) { VuroCLossWindow_destroy(nullptr); }},
    {"VuroCLossWindow_feedbackReceived", "window",
     [](Live&) { EXPECT_EQ(VuroCLossWindow_feedbackReceived(nullptr, 0.5f, 10), 0); }},
    {"VuroCLossWindow_getRecommendedProtectionLevel", "window",
     [](Live&) { EXPECT_EQ(VuroCLossWindow_getRecommendedProtectionLevel(nullptr), 0U); }},
    {"VuroCLossWindow_getHighestLoss", "window", [](Live&) { EXPECT_EQ(VuroCLossWindow_getHighestLoss(nullptr), 0.0f); }},

    // vuro/ra_packet.h
    {"CVuroRAFBPacket_destroy", "packet", [](Live&) { CVuroRAFBPacket_destroy(nullptr); }},
    {"CVuroRAFBPacket_encode", "packet",
     [](Live&) {
         // Seven words are 28 bytes, the size a successful encode reports in the decode rows
         // below. The buffer is large enough, so only the missing packet can make this call answer
         // 0.
         std::vector<uint32_t> out(7, 0xABABABABU);
         EXPECT_EQ(CVuroRAFBPacket_encode(nullptr, out.data(), 7, SSRC, 0.5f, 1, 2, 3), 0U);
         EXPECT_EQ(out, std::vector<uint32_t>(7, 0xABABABABU));
     }},
    // Refused, and the values are kept, as for an output that is too small.
    {"CVuroRAFBPacket_encode", "out",
     [](Live& live) {
         EXPECT_EQ(CVuroRAFBPacket_encode(live.packet, nullptr, 7, SSRC, 0.5f, 1, 2, 3), 0U);
         // A packet that had kept nothing could not answer 7 here: the 0 above means that no bytes
         // were produced, not that the values were thrown away.
         EXPECT_EQ(CVuroRAFBPacket_get_ssrc(live.packet), SSRC);
     }},
    {"CVuroRAFBPacket_decode", "packet",
     [](Live& live) {
         std::vector<uint32_t> words(7, 0);
         // Fills the words with a valid message first. Decoding them can then fail only because
         // there is no packet to decode into.
         ASSERT_EQ(CVuroRAFBPacket_encode(live.packet, words.data(), 7, SSRC, 0.5f, 1, 2, 3), 28U);
         EXPECT_EQ(CVuroRAFBPacket_decode(nullptr, words.data(), 28), 0);
     }},
    {"CVuroRAFBPacket_decode", "data", [](Live& live) { EXPECT_EQ(CVuroRAFBPacket_decode(live.packet, nullptr, 28), 0); }},
    {"CVuroRAFBPacket_decode_fci", "packet",
     [](Live& live) {
         std::vector<uint32_t> words(7, 0);
         ASSERT_EQ(CVuroRAFBPacket_encode(live.packet, words.data(), 7, SSRC, 0.5f, 1, 2, 3), 28U);
         // The FCI starts 12 bytes into the 28, which leaves the 16 passed as its length. The cast
         // to bytes comes before the addition: 12 added to a pointer to 32-bit words would move it
         // 48 bytes.
         const auto* fci = reinterpret_cast<const uint8_t*>(words.data()) + 12;
         EXPECT_EQ(CVuroRAFBPacket_decode_fci(nullptr, fci, 16, 0, SSRC), 0);
     }},
    {"CVuroRAFBPacket_decode_fci", "fci",
     [](Live& live) { EXPECT_EQ(CVuroRAFBPacket_decode_fci(live.packet, nullptr, 16, 0, SSRC), 0); }},
    {"CVuroRAFBPacket_get_ssrc", "packet", [](Live&) { EXPECT_EQ(CVuroRAFBPacket_get_ssrc(nullptr), 0U); }},
    {"CVuroRAFBPacket_get_qdelay", "packet", [](Live&) { EXPECT_EQ(CVuroRAFBPacket_get_qdelay(nullptr), 0); }},
    {"CVuroRAFBPacket_get_receive_rate", "packet", [](Live&) { EXPECT_EQ(CVuroRAFBPacket_get_receive_rate(nullptr), 0U); }},
    {"CVuroRAFBPacket_get_loss_ratio", "packet", [](Live&) { EXPECT_EQ(CVuroRAFBPacket_get_loss_ratio(nullptr), 0.0f); }},
    {"CVuroRAFBPacket_get_time_offset", "packet", [](Live&) { EXPECT_EQ(CVuroRAFBPacket_get_time_offset(nullptr), 0U); }},
    {"CVuroRAFBPacket_dump", "packet", [](Live&) { CVuroRAFBPacket_dump(nullptr); }},

    // vuro/log.h: a NULL callback turns its side off.
    {"vuro_log_set_is_logging_func", "fn",
     [](Live&) {
         // The trace callback is installed first, so a line that got through would be counted.
         // With no filter to ask, the answer must be silence, not everything.
         g_lines = 0;
         vuro_log_set_trace_func(Count);
         vuro_log_set_is_logging_func(nullptr);
         // The call serves both log rows: with no controller and no value it is refused, which
         // must answer 0 whichever logging callback is missing.
         EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(nullptr, VURO_CC_OPTION_MIN_RATIO, nullptr, 4), 0);
         EXPECT_EQ(g_lines, 0);
     }},
    {"vuro_log_set_trace_func", "fn",
     [](Live&) {
         // The other half: the filter says yes to everything, but there is no callback to take the
         // line. The row passes if the refused call still answers 0 and returns. Logging callbacks
         // belong to the whole process, so they stay set after a row ends.
         vuro_log_set_is_logging_func(Everything);
         vuro_log_set_trace_func(nullptr);
         EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(nullptr, VURO_CC_OPTION_MIN_RATIO, nullptr, 4), 0);
     }},

    // vuro/trel_bridge.h, the sender's side
    {"vuro_trel_bandwidth_controller_new", "callback",
     [](Live&) {
         // A controller with nobody to tell is still a valid one, and it must also be possible to
         // destroy it.
         VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(nullptr, nullptr);
         EXPECT_NE(controller, nullptr);
         vuro_trel_bandwidth_controller_destroy(controller);
     }},
    {"vuro_trel_bandwidth_controller_new", "userData",
     [](Live&) {
         // NULL is a legitimate user data value, so the controller is made. No feedback follows,
         // because Adjusted would use the pointer.
         VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(Live::Adjusted, nullptr);
         EXPECT_NE(controller, nullptr);
         vuro_trel_bandwidth_controller_destroy(controller);
     }},
    {"vuro_trel_bandwidth_controller_destroy", "controller", [](Live&) { vuro_trel_bandwidth_controller_destroy(nullptr); }},
    {"vuro_trel_bandwidth_controller_set_config", "controller",
     [](Live&) { vuro_trel_bandwidth_controller_set_config(nullptr, 1000000, 100000, 2000000); }},
    {"vuro_trel_bandwidth_controller_update_input_rate", "controller",
     [](Live&) { vuro_trel_bandwidth_controller_update_input_rate(nullptr, 1000000); }},
    {"vuro_trel_bandwidth_controller_set_options", "controller",
     [](Live&) {
         // A real float with its matching size of 4, so that the missing controller is the only
         // reason for the 0.
         const float value = 0.05f;
         EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(nullptr, VURO_CC_OPTION_MIN_RATIO, &value, 4), 0);
     }},
    {"vuro_trel_bandwidth_controller_set_options", "value",
     [](Live& live) {
         // Now the controller exists and the value does not. The size of 4 says there is something
         // to read, so the pointer has to be checked as well.
         EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(live.controller, VURO_CC_OPTION_MIN_RATIO, nullptr, 4), 0);
     }},
    {"vuro_trel_bandwidth_controller_set_max_udp_adjust_interval", "controller",
     [](Live&) { vuro_trel_bandwidth_controller_set_max_udp_adjust_interval(nullptr, 300); }},
    {"vuro_trel_network_monitor_new", "controller", [](Live&) { EXPECT_EQ(vuro_trel_network_monitor_new(nullptr), nullptr); }},
    {"vuro_trel_network_monitor_notify_feedback", "monitor",
     [](Live&) {
         // A complete feedback, so that only the monitor is missing. The function returns nothing,
         // and coming back is all that can be checked.
         const NetworkMonitorFeedback feedback{100000, 10, 0.0f, 100000, 100, 500};
         vuro_trel_network_monitor_notify_feedback(nullptr, 1000, &feedback);
     }},
    // Nothing reaches the evaluator, whose first report would adjust.
    {"vuro_trel_network_monitor_notify_feedback", "feedback",
     [](Live& live) {
         vuro_trel_network_monitor_notify_feedback(live.monitor, 1000, nullptr);
         EXPECT_EQ(live.adjustments, 0);
         const NetworkMonitorFeedback feedback{100000, 10, 0.0f, 100000, 100, 500};
         // The same monitor at the same time, now with a feedback. It travels from the monitor to
         // the controller and on to Adjusted, which makes the count 1. This shows that the path is
         // connected, so the 0 above was not simply the silence of a callback that never fires.
         vuro_trel_network_monitor_notify_feedback(live.monitor, 1000, &feedback);
         EXPECT_EQ(live.adjustments, 1);
     }},
    {"vuro_trel_network_monitor_set_options", "monitor",
     [](Live&) {
         // A 32-bit integer and its size of 4, valid for this option, so the refusal rests on the
         // missing monitor.
         const int32_t value = 3;
         EXPECT_EQ(vuro_trel_network_monitor_set_options(nullptr, VURO_NETWORK_MONITOR_OPTION_LOSS_CONGEST_COUNT, &value,
                                                         4),
                   0);
     }},
    {"vuro_trel_network_monitor_set_options", "value",
     [](Live& live) {
         // The live monitor must refuse the same option when the value is missing, although the
         // size still says 4.
         EXPECT_EQ(vuro_trel_network_monitor_set_options(live.monitor, VURO_NETWORK_MONITOR_OPTION_LOSS_CONGEST_COUNT,
                                                         nullptr, 4),
                   0);
     }},
    {"vuro_trel_network_monitor_destroy", "monitor", [](Live&) { vuro_trel_network_monitor_destroy(nullptr); }},

    // vuro/trel_bridge.h, the receiver's side
    {"vuro_trel_feedback_generator_on_rtp_received", "handle",
     [](Live&) {
         // Starts with values of its own, so that receiveRate still being 1 afterwards shows that
         // a refused call does not write to the output.
         NetworkMetricFeedback out{1, 2, 3.0f};
         EXPECT_EQ(vuro_trel_feedback_generator_on_rtp_received(nullptr, 1000, SSRC, SEQ, 100, 0, 0, &out), 0);
         EXPECT_EQ(out.receiveRate, 1U);
     }},
    // The answer is still 1, and the feedback counts as given: 10 ms later none is due.
    {"vuro_trel_feedback_generator_on_rtp_received", "out",
     [](Live& live) {
         EXPECT_EQ(vuro_trel_feedback_generator_on_rtp_received(live.generator, 1000, SSRC, SEQ, 100, 0, 0, nullptr), 1);
         // Valid this time, so the 0 of the second call is due to timing and not to a missing
         // output. Had the first feedback not counted as given, this packet would be the one to
         // get it.
         NetworkMetricFeedback out{1, 2, 3.0f};
         EXPECT_EQ(vuro_trel_feedback_generator_on_rtp_received(live.generator, 1010, SSRC, SEQ + 1, 100, 100, 100, &out),
                   0);
     }},
    {"vuro_trel_feedback_generator_destroy", "handle", [](Live&) { vuro_trel_feedback_generator_destroy(nullptr); }},

    // vuro/trel/*.hpp, the factories that take pointers
    {"DALKVURO::trel::DestroyFeedbackGenerator", "generator", [](Live&) { trel::DestroyFeedbackGenerator(nullptr); }},
    {"DALKVURO::trel::InitFeedbackGenerator", "generatorMemory",
     [](Live&) {
         // The memory for the items is provided, but an object cannot be built without memory for
         // the generator itself, so the result is NULL.
         std::vector<uint8_t> items(8 + 8 * trel::GetFeedbackItemSize());
         EXPECT_EQ(trel::InitFeedbackGenerator(nullptr, items.data(), 0, trel::ADJUSTMENT_POLICY_DELAY_BASED), nullptr);
     }},
    // The generator allocates its items itself.
    {"DALKVURO::trel::InitFeedbackGenerator", "itemMemory",
     [](Live&) {
         // Elements of max_align_t give the memory an alignment that suits any ordinary object.
         // The division rounds down and the added element covers the rest: with 16-byte elements,
         // a size of 100 gives 6 + 1 elements, or 112 bytes.
         std::vector<std::max_align_t> memory(trel::GetFeedbackGeneratorSize() / sizeof(std::max_align_t) + 1);
         trel::IQoSFeedbackGenerator* generator =
             trel::InitFeedbackGenerator(memory.data(), nullptr, 2, trel::ADJUSTMENT_POLICY_DELAY_BASED);
         // The next line calls through the pointer, so a NULL result has to end the row here.
         ASSERT_NE(generator, nullptr);
         // The first packet already makes a feedback due, as in the row for the C function above.
         // This shows that a generator without item memory from the caller works, not just that it
         // was made.
         EXPECT_EQ(generator->OnDataReceived(1000, SSRC, SEQ, 100, 0, 0), 1);
         // Deinit is the counterpart of Init, for a generator that lives in memory of the caller.
         // The vector owns that memory and releases it at the end of the row, so this has to come
         // first.
         trel::DeinitFeedbackGenerator(generator);
     }},
    {"DALKVURO::trel::DeinitFeedbackGenerator", "generator", [](Live&) { trel::DeinitFeedbackGenerator(nullptr); }},
    {"DALKVURO::trel::DestroyNetworkMonitor", "monitor", [](Live&) { trel::DestroyNetworkMonitor(nullptr); }},
    {"DALKVURO::trel::DestroyBandwidthEvaluator", "evaluator", [](Live&) { trel::DestroyBandwidthEvaluator(nullptr); }},
    {"DALKVURO::trel::DestroyQoSViz", "viz", [](Live&) { trel::DestroyQoSViz(nullptr); }},
    {"DALKVURO::trel::DestroyNetworkWarn", "warn", [](Live&) { trel::DestroyNetworkWarn(nullptr); }},
};

// The exports that take no pointer at all.
const char* const WITHOUT_POINTERS[] = {
    "newCRsFecHeader",
    "newVuroFecLevel",
    "VuroCLossWindow_new",
    "CVuroRAFBPacket_new",
    "vuro_trel_feedback_generator_new",
    "DALKVURO::trel::CreateFeedbackGenerator",
    "DALKVURO::trel::GetFeedbackGeneratorSize",
    "DALKVURO::trel::GetFeedbackItemSize",
    "DALKVURO::trel::CreateNetworkMonitor",
    "DALKVURO::trel::CreateBandwidthEvaluator",
    "DALKVURO::trel::CreateQoSViz",
    "DALKVURO::trel::CreateNetworkWarn",
};

// Adds nothing to the fixture of the test library: the row is the parameter, and each row becomes
// a test of its own that can be run by name.
class NullArgument : public ::testing::TestWithParam<Row> {};

// Every row gets a new Live, so it may change wire, feed the encoder or move the counters without
// affecting another row. An ASSERT that fails in a row leaves only that lambda, and the handles in
// Live are still freed when this body ends.
TEST_P(NullArgument, IsRefused)
{
    Live live;
    GetParam().check(live);
}

// Builds the test name from the export and the argument. The test library accepts only letters,
// digits and underscores and wants each name once, so the colons of a namespace are replaced:
// DALKVURO::trel::DestroyQoSViz with viz becomes DALKVURO__trel__DestroyQoSViz_viz.
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(info.param.exportName) + "_" + info.param.nullArgument;
    for (char& c : name) {
        // The colon is the only character handled, since the names in the table otherwise consist
        // of letters, digits and underscores. A row with another character, such as a space, would
        // need it added here.
        if (c == ':') {
            c = '_';
        }
    }
    return name;
}

// Makes one test per row, so a row added to the table needs no other registration. Its full name
// looks like EveryExport/NullArgument.IsRefused/CRsFecHeader_Read_in.
INSTANTIATE_TEST_SUITE_P(EveryExport, NullArgument, ::testing::ValuesIn(ROWS), RowName);

// A new export needs its rows here: the table and the list of entry points name
// the same functions.
TEST(NullArgumentTable, NamesEveryExport)
{
    // The list is read when the test runs, so the path has to be valid at that time and not just
    // during the build.
    std::ifstream list(VURO_EXPORTS_LIST);
    // Ends the test with the path in the message. Going on would compare the table with an empty
    // set and report every function as a difference.
    ASSERT_TRUE(list.is_open()) << VURO_EXPORTS_LIST;
    // Sets make the order of the list and repeated names irrelevant to the comparison.
    std::set<std::string> exports;
    for (std::string line; std::getline(list, line);) {
        // A blank line would otherwise enter the set as an empty name that no row can match. Other
        // lines are taken whole, so each must hold one name and nothing else.
        if (!line.empty()) {
            exports.insert(line);
        }
    }
    // Starts with the functions that have no pointer to set to NULL, which are covered by being
    // named.
    std::set<std::string> covered(std::begin(WITHOUT_POINTERS), std::end(WITHOUT_POINTERS));
    for (const Row& row : ROWS) {
        // An export with several rows counts once: the three rows of CRsFecHeader_GetPresentsMap
        // add a single name.
        covered.insert(row.exportName);
    }
    // Equality works in both directions. It fails for an export that has neither a row nor a place
    // among those without pointers, and also for a name in the table that the list does not have,
    // for example after a function was renamed. It compares functions, not arguments, so a new
    // pointer parameter on a known export needs its row added by hand.
    EXPECT_EQ(covered, exports);
}

}  // namespace
