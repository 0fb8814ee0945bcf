// The driver object against the stand-in library: listing and naming the
// channels, starting and stopping a channel, bit rates, the logs.
#include "can/cankvaser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "can_sim_util.h"
#include "tools_source/strtools.h"

namespace {

using cantest::Journal;
using cantest::Lines;
using Strings = std::vector<std::string>;

class CanKvaserTest : public cantest::SimTest {};

bool Contains(const Strings& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST_F(CanKvaserTest, OpenListsAndNamesTheChannels) {
  canSimSetHardwareType(48);
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  EXPECT_EQ(can.m_bLoaded, 1);
  EXPECT_EQ(can.nNumberOfChannels, 2);
  EXPECT_STREQ(can.m_szDriverName, "canlib32");
  EXPECT_EQ(can.m_nDllVersion, 0x0501);
  EXPECT_STREQ(can.m_ChanInfo[0].m_szName, "Kvaser_Leaf_1_1");
  EXPECT_STREQ(can.m_ChanInfo[1].m_szName, "Kvaser_Leaf_1_2");
  // m_nChannel counts from 1, while m_dwChanNoOnCard counts from 0 on the card.
  EXPECT_EQ(can.m_ChanInfo[1].m_nChannel, 2);
  EXPECT_EQ(can.m_ChanInfo[1].m_dwChanNoOnCard, 1u);
  // Find returns a position counted from 1 and 0 when the name is absent, so GetFlag takes Find -
  // 1.
  EXPECT_GT(g_CanList.Find("Kvaser_Leaf_1_1"), 0);
  EXPECT_GT(g_CanList.Find("Kvaser_Leaf_1_2"), 0);
  EXPECT_EQ(g_CanList.GetFlag(g_CanList.Find("Kvaser_Leaf_1_2") - 1), 1);
  // The name lookup is case-sensitive and returns 0 for no match.
  EXPECT_EQ(can.FindChannelByName("Kvaser_Leaf_1_2"), 2);
  EXPECT_EQ(can.FindChannelByName("kvaser_leaf_1_2"), 0);
  EXPECT_STREQ(can.GetChannelName(2, 0), "--");
  EXPECT_STREQ(can.GetChannelName(0, 1), "--");

  const Strings info = Lines(can.GetInfoLog());
  const std::string path = g_szCanlibPath;
  const Strings expected = {
      "Kvaser Treiber CanOpen - Dll <" + path + "> geladen OK",
      "Kvaser Treiber CanOpen - Dll Version: 0x0501",
      "Kvaser Treiber CanOpen - Gefundene Kan\xE4le. 2",
      "Kvaser Treiber CanOpen - Kanalinfo - Chan=0 HwType=Leaf CardNo=0 ChanNo=0 TransTyp=14 SerNo=10001",
      "Kvaser Treiber CanOpen - Kanalinfo - Chan=0 FWRev=1.2.3.4 HWRev=1.0 DllFileVer=5.1.0 DllProdVer=5.1 "
      "DrvFileVer=5.1 DrvProdVer=5.1",
      "Kvaser Treiber CanOpen - Kanalinfo - Chan=0 Mfg=KELVIX Device=Virtual CAN bus",
  };
  // Only the first lines and the last one are fixed; lines in between are not compared.
  ASSERT_GE(info.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(info[i], expected[i]) << i;
  EXPECT_EQ(info.back(), "Kvaser Treiber CanOpen - OK");
  EXPECT_EQ(can.GetErrorLog(), "");

  EXPECT_EQ(can.CanClose(), 0);
  EXPECT_EQ(Lines(can.GetInfoLog()).back(), "Kvaser Treiber CanClose - Dll <" + path + "> entladen - OK");
  // A new open starts both logs afresh.
  ASSERT_EQ(can.CanOpen(), 0);
  EXPECT_EQ(Lines(can.GetInfoLog()).front(), expected.front());
}

TEST_F(CanKvaserTest, ChannelCountOutOfRangeOrFailedIsTakenAsZero) {
  CCanKvaser can;
  canSimSetChannelCount(65);
  // 65 channels is outside 0..64: CanOpen returns -3 and keeps the count at 0.
  EXPECT_EQ(can.CanOpen(), -3);
  EXPECT_EQ(can.nNumberOfChannels, 0);
  std::string last;
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kvaser Treiber CanOpen - Fehler nNumberOfChannels:  65  Range <0..64>");
  // With no channels even the default start fails, returning -1.
  EXPECT_EQ(can.StartChannel(nullptr, "", "125kBaud", 1), -1);
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kein CAN Kanal vorhanden");

  canSimSetChannelCount(2);
  // A failed channel count returns -2, and the count is again taken as 0.
  canSimFail("canGetNumberOfChannels", -8, 0, 1);
  EXPECT_EQ(can.CanOpen(), -2);
  EXPECT_EQ(can.nNumberOfChannels, 0);
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kvaser Treiber CanOpen - Fehler canGetNumberOfChannels: -8");
}

TEST_F(CanKvaserTest, StartAndStopCallTheLibraryInOrder) {
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  canSimClearJournal();
  // An empty name starts the first channel. The last canIoCtl returns -1, yet the start still
  // returns 0.
  ASSERT_EQ(can.StartChannel(nullptr, "", "125kBaud", 1), 0);
  EXPECT_EQ(Journal(), (Strings{"canOpenChannel(0,8)=0", "canSetBusParams(0,-4,0,0,0,0,0)=0",
                                "canSetBusOutputControl(0,4)=0", "canGetBusOutputControl(0)=0", "canBusOn(0)=0",
                                "canIoCtl(0,10,0)=0", "canIoCtl(0,11,0)=0", "canIoCtl(0,5,0)=-1"}));
  CCanKvaserChannel* ch = can.m_ChanInfo[0].ptCanKvaserChannel;
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(can.m_ChanInfo[0].m_bEnabled, 1);
  EXPECT_EQ(can.m_ChanInfo[0].m_nBitrate, 125000);
  EXPECT_EQ(ch->m_nBitrate, 125000);
  // A bus parameter of -4 stands for 125 kBaud.
  EXPECT_EQ(ch->m_nBusParam, -4);
  EXPECT_EQ(ch->m_nUserValue, 1);
  EXPECT_EQ(ch->GetBusState(), 1);
  EXPECT_STREQ(ch->m_szName, "Kvaser_Virtual_1_1");
  ch->UpdateStatusText();
  EXPECT_EQ(ch->m_strStatus, "CAN ON Bus");
  // The silent driver type shows in the status text; the field is set to 4 afterwards.
  ch->m_nDriverType = 1;
  ch->UpdateStatusText();
  EXPECT_EQ(ch->m_strStatus, "CAN ON Bus - Driver Silent");
  ch->m_nDriverType = 4;
  EXPECT_TRUE(Contains(Lines(can.GetInfoLog()), "Kvaser Treiber Channel - Kvaser_Virtual_1_1 - CanStart OK - Hnd= 0"));

  // Started already: the index at once, whatever the bit rate.
  canSimClearJournal();
  // Starting a channel that runs already makes no library calls and returns its index, even with
  // another rate.
  EXPECT_EQ(can.StartChannel(nullptr, "Kvaser_Virtual_1_1", "10kBaud", 2), 0);
  EXPECT_TRUE(Journal().empty());

  // The library tells the worker of arriving frames by calling back, as the
  // Linux library offers, from the start of the worker to its end.
  canSimClearJournal();
  // StartThread sets up the receive and transmit locks and turns on notification; StopThread turns
  // it off, tears the locks down and clears every handle of the record.
  ASSERT_EQ(can.StartThread(), 0);
  EXPECT_EQ(g_bCanRxLockInit.load(), 1);
  EXPECT_EQ(g_bCanTxLockInit.load(), 1);
  EXPECT_NE(can.m_ChanInfo[0].m_hCanEvent, nullptr);
  EXPECT_EQ(can.StopThread(), 0);
  EXPECT_EQ(Journal(), (Strings{"canSetNotify(0,1)=0", "canSetNotify(0,0)=0"}));
  EXPECT_EQ(g_bCanRxLockInit.load(), 0);
  EXPECT_EQ(g_bCanTxLockInit.load(), 0);
  EXPECT_EQ(can.m_ChanInfo[0].m_pThread, nullptr);
  EXPECT_EQ(can.m_ChanInfo[0].m_hStopEvent, nullptr);
  EXPECT_EQ(can.m_ChanInfo[0].m_hTxEvent, nullptr);
  EXPECT_EQ(can.m_ChanInfo[0].m_hCanEvent, nullptr);

  canSimClearJournal();
  // The stop runs the same three canIoCtl calls as the start before bus off and close; a second
  // stop returns -2.
  EXPECT_EQ(can.StopChannel(""), 0);
  EXPECT_EQ(Journal(), (Strings{"canIoCtl(0,10,0)=0", "canIoCtl(0,11,0)=0", "canIoCtl(0,5,0)=-1", "canBusOff(0)=0",
                                "canClose(0)=0"}));
  EXPECT_EQ(can.m_ChanInfo[0].ptCanKvaserChannel, nullptr);
  EXPECT_EQ(can.m_ChanInfo[0].m_bEnabled, 0);
  EXPECT_EQ(can.StopChannel(""), -2);
  EXPECT_EQ(canSimOpenHandles(), 0);

  // Released by the stop: the next start may take another rate.
  ASSERT_EQ(can.StartChannel(nullptr, "", "250kBaud", 1), 0);
  EXPECT_EQ(can.m_ChanInfo[0].m_nBitrate, 250000);
  EXPECT_EQ(can.CanClose(), 0);
  EXPECT_EQ(canSimOpenHandles(), 0);
  EXPECT_EQ(can.m_ChanInfo[0].m_bEnabled, 0);
}

TEST_F(CanKvaserTest, FailedIoCtlStopsTheChainButNotTheStart) {
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  canSimClearJournal();
  // Failing the first canIoCtl ends the journal after six calls, so the later canIoCtl calls are
  // skipped, yet the start still returns 0.
  canSimFail("canIoCtl", -1, 0, 1);
  ASSERT_EQ(can.StartChannel(nullptr, "", "500kBaud", 1), 0);
  const Strings journal = Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), "canIoCtl(0,10,0)=-1");
  EXPECT_EQ(journal.size(), 6u);
}

TEST_F(CanKvaserTest, FailedStartLeavesTheRecordUnstartedAndClosed) {
  const struct {
    const char* entry;
    int result;
    const char* line;
    const char* why;
  } cases[] = {
      {"canOpenChannel", -4, "Kvaser Treiber Channel - Kvaser_Virtual_1_2 - CanStart - Fehler canOpenChannel hnd: -3",
       " - virtueller Kanal kann nicht benutzt werden"},
      {"canSetBusParams", -5,
       "Kvaser Treiber Channel - Kvaser_Virtual_1_2 - CanStart - Fehler canSetBusParams : -3 Baudrate: -3", ""},
      {"canBusOn", -6, "Kvaser Treiber Channel - Kvaser_Virtual_1_2 - CanStart - Fehler canBusOn : -3", ""},
  };
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // The results differ by step: -4 for open, -5 for bus parameters, -6 for bus on. The last two
    // error lines name the failing call and then the stop, and the stop text is also the last
    // error.
    canSimFail(c.entry, -3, 0, 1);
    EXPECT_EQ(can.StartChannel(nullptr, "Kvaser_Virtual_1_2", "250kBaud", 1), c.result);
    const Strings errors = Lines(can.GetErrorLog());
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], c.line + std::string(c.why));
    const std::string stop =
        "Kvaser Treiber StartChannel - CanStart Fehler=  " + std::to_string(c.result) + " - Stop" + c.why;
    EXPECT_EQ(errors.back(), stop);
    std::string last;
    can.GetLastErrorText(last);
    EXPECT_EQ(last, stop);
    // After a failed start the record has no channel object, no rate and no open handle.
    EXPECT_EQ(can.m_ChanInfo[1].m_bEnabled, 0);
    EXPECT_EQ(can.m_ChanInfo[1].ptCanKvaserChannel, nullptr);
    EXPECT_EQ(can.m_ChanInfo[1].m_nBitrate, 0);
    EXPECT_EQ(canSimOpenHandles(), 0);
  }
  // Nothing left over: a start at another rate goes ahead.
  EXPECT_EQ(can.StartChannel(nullptr, "Kvaser_Virtual_1_2", "1MBaud", 1), 1);
  EXPECT_EQ(can.StartThread(), 0);
  EXPECT_EQ(can.m_ChanInfo[0].m_pThread, nullptr) << "a worker only for the started channel";
  EXPECT_NE(can.m_ChanInfo[1].m_pThread, nullptr);
}

// A refused open says what it means: -5 another program holds the channel,
// -3 on a virtual channel the library does not let this program use it.
TEST_F(CanKvaserTest, RefusedOpenSaysWhy) {
  // The "other program" reason comes for canERR_NOCHANNELS with either hardware type; the
  // virtual-channel reason comes only with type 1 and canERR_NOTFOUND; other cases add no reason.
  const struct {
    std::uint32_t hwType;
    int status;
    const char* why;
  } cases[] = {
      {48, canERR_NOCHANNELS, " - Kanal wird von einem anderen Programm benutzt"},
      {1, canERR_NOCHANNELS, " - Kanal wird von einem anderen Programm benutzt"},
      {1, canERR_NOTFOUND, " - virtueller Kanal kann nicht benutzt werden"},
      {48, canERR_NOTFOUND, ""},
      {48, canERR_PARAM, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hwType) + " " + std::to_string(c.status));
    canSimSetHardwareType(c.hwType);
    CCanKvaser can;
    ASSERT_EQ(can.CanOpen(), 0);
    canSimFail("canOpenChannel", c.status, 0, 1);
    EXPECT_EQ(can.StartChannel(nullptr, "", "250kBaud", 1), -4);
    const Strings errors = Lines(can.GetErrorLog());
    // A refused open writes exactly two error lines: the failed call and the stop.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], StrFormat("Kvaser Treiber Channel - %s - CanStart - Fehler canOpenChannel hnd: %d",
                                   can.m_ChanInfo[0].m_szName, c.status) +
                             c.why);
    std::string last;
    can.GetLastErrorText(last);
    EXPECT_EQ(last, std::string("Kvaser Treiber StartChannel - CanStart Fehler=  -4 - Stop") + c.why);
  }
}

// The channel is this program's alone while it runs: a bus monitor cannot
// open it then, and when one holds it the program is told so.
TEST_F(CanKvaserTest, ChannelIsOpenedForThisProgramAlone) {
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  // The test opens channel 0 itself, standing in for a bus monitor, so the program's start is
  // refused with -4.
  const int monitor = canOpenChannel(0, 0);
  ASSERT_GE(monitor, 0);
  EXPECT_EQ(can.StartChannel(nullptr, "", "250kBaud", 1), -4);
  std::string last;
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kvaser Treiber StartChannel - CanStart Fehler=  -4 - Stop - Kanal wird von einem anderen Programm benutzt");
  ASSERT_EQ(canClose(monitor), canOK);

  ASSERT_EQ(can.StartChannel(nullptr, "", "250kBaud", 1), 0);
  // While the program holds the channel, another open fails even with canOPEN_ACCEPT_VIRTUAL.
  EXPECT_EQ(canOpenChannel(0, 0), canERR_NOCHANNELS);
  EXPECT_EQ(canOpenChannel(0, canOPEN_ACCEPT_VIRTUAL), canERR_NOCHANNELS);
  EXPECT_EQ(can.StopChannel(""), 0);
  const int after = canOpenChannel(0, 0);
  EXPECT_GE(after, 0) << "free again once the program has let it go";
  canClose(after);
}

TEST_F(CanKvaserTest, BitRatesAndNamesRefused) {
  CCanKvaser can;
  ASSERT_EQ(can.CanOpen(), 0);
  // The rate text is case-sensitive, and an empty or null text gives -2. Channel numbers here
  // count from 1, so 0 and 3 give -1.
  EXPECT_EQ(can.SetChannelBaud(1, "500KBaud"), -2);
  EXPECT_EQ(can.SetChannelBaud(1, ""), -2);
  EXPECT_EQ(can.SetChannelBaud(1, nullptr), -2);
  EXPECT_EQ(can.SetChannelBaud(0, "500kBaud"), -1);
  EXPECT_EQ(can.SetChannelBaud(3, "500kBaud"), -1);
  EXPECT_EQ(can.m_ChanInfo[0].m_nBitrate, 0) << "a refused text changes nothing";
  // Setting a rate returns 0, also when the same rate is set again.
  EXPECT_EQ(can.SetChannelBaud(1, "83kBaud"), 0);
  EXPECT_EQ(can.SetChannelBaud(1, "83kBaud"), 0);
  // A different rate on a channel that has one returns the rate it keeps, 83333.
  EXPECT_EQ(can.SetChannelBaud(1, "50kBaud"), 83333);
  EXPECT_EQ(can.m_ChanInfo[0].m_nBitrate, 83333) << "a refused rate changes nothing";
  EXPECT_EQ(can.SetChannelBaud(1, "50kBaud"), 83333);

  // An empty rate text at start gives -3, and the channel stays disabled.
  EXPECT_EQ(can.StartChannel(nullptr, "", "", 1), -3);
  std::string last;
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kvaser Treiber StartChannel - Baudrate <> unterschiedlich f\xFCr Kanal <>");
  EXPECT_EQ(can.m_ChanInfo[0].m_bEnabled, 0);

  // An unknown name gives -1 for both start and stop, each with its own error line.
  EXPECT_EQ(can.StartChannel(nullptr, "Kvaser_Nowhere_1_1", "125kBaud", 1), -1);
  can.GetLastErrorText(last);
  EXPECT_EQ(last, "Kvaser Treiber StartChannel - Kanal Kvaser_Nowhere_1_1 nicht vorhanden");
  EXPECT_EQ(can.StopChannel("Kvaser_Nowhere_1_1"), -1);
  EXPECT_EQ(Lines(can.GetErrorLog()).back(), "Kvaser Treiber StopChannel - Kanal Kvaser_Nowhere_1_1 nicht vorhanden");

  CCanKvaserChannel channel(&can);
  // On a bare channel object, CanStart checks the channel number against 0..2 and returns -3 for
  // 5.
  EXPECT_EQ(channel.CanStart(nullptr, 5, 125000), -3);
  EXPECT_EQ(Lines(can.GetErrorLog()).back(), "Kvaser Treiber Channel - CanStart - Channel ung\xFCltig : 5 Range <0..2>");
  // An unsupported rate returns -1 and leaves the bus parameter at -2.
  EXPECT_EQ(channel.SetBitrate(125001), -1);
  EXPECT_EQ(channel.m_nBusParam, -2);
  canSimClearJournal();
  EXPECT_EQ(channel.CanStop(), 0);
  EXPECT_TRUE(Journal().empty()) << "a channel neither open nor on the bus calls nothing";
  // A channel without an owner refuses to start or write, returning -1.
  CCanKvaserChannel orphan(nullptr);
  EXPECT_EQ(orphan.CanStart(nullptr, 0, 125000), -1);
  EXPECT_EQ(orphan.Write(1, "x", 1, 0, 0), -1);
}

TEST_F(CanKvaserTest, LogsKeepTheNewestWholeLines) {
  CCanKvaser can;
  // 5000 lines overflow kLogLimit, so the oldest lines are dropped.
  for (int i = 0; i < 5000; ++i) can.AddError(StrFormat("Zeile %d", i));
  const std::string log = can.GetErrorLog();
  EXPECT_LE(log.size(), CCanKvaser::kLogLimit);
  const Strings lines = Lines(log);
  EXPECT_EQ(lines.back(), "Zeile 4999");
  // The first kept line starts with "Zeile ", so the cut falls between lines. Its number plus the
  // line count being 5000 shows the kept lines run without a gap to the newest.
  EXPECT_EQ(lines.front().rfind("Zeile ", 0), 0u);
  EXPECT_EQ(std::stoi(lines.front().substr(6)) + static_cast<int>(lines.size()), 5000) << "no line lost in between";
}

}  // namespace
