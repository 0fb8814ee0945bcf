/*
 * Tests the channel list's 1-based positions, copying with owner handoff, mark filters, duplicate
 * data-file checks and the start/stop dialog flow. The fixture makes "Ute" the active user, with
 * the temporary folder as data folder and "&CH" as the name format, fixes the clock and gives
 * list_ an owner. DialogOk plays a dialog's OK on a copy: build paths, refuse duplicates, confirm
 * overwrites, then hand the file names to list_. StartStopChannels then acts on list_. Scripted
 * message boxes capture the text and number of questions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "measure/chan_support.h"
#include "measure/qorn_datafile.h"
#include "measure/qorn_measchanlist.h"
#include "support/manual_clock.h"
#include "support/name_forms.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

// Must match the captured overwrite question byte for byte, including its non-ASCII byte.
std::string ExistsText(const std::string& path) {
  return "Datenfile <" + path + "> existiert bereits ! \xDC" "berschreiben ?";
}

// The refusal text, naming the path that CheckDuplicateFiles reports.
std::string DuplicateText(const std::string& path) {
  return "Datenfile <" + path + "> mehrfach in Liste vorhanden - Bitte korrigieren!";
}

class MeasChanListTest : public ::testing::Test {
 protected:
  // user_ reads dir_.path() here, which works only because dir_ is declared before user_, and
  // members are initialised in declaration order.
  MeasChanListTest() : user_("Ute", dir_.path(), "&CH"), clock_(MakeUtc100ns(2022, 3, 13, 9, 5, 7)) {
    list_.SetOwner(&owner_);
  }

  // Appends channels at positions 1 to count and names each K<n>. Later tests show a channel named
  // K2 gets the data file name K2 through the "&CH" format.
  void Fill(CMeasChanList& list, int count) {
    for (int n = 1; n <= count; ++n) {
      list.AddNew(&owner_, n);
      list.GetAt(n)->SetName(("K" + std::to_string(n)).c_str());
    }
  }

  // The start/stop dialog's OK on its copy; 0 when the settings went back.
  int DialogOk(CMeasChanList& copy) {
    // Paths must exist before duplicates are compared, and overwrite questions come only once no
    // duplicate was found. A nonzero return leaves list_ untouched.
    copy.BuildDataFilePaths();
    if (copy.CheckDuplicateFiles(FALSE) >= 1) return 1;
    if (copy.ConfirmOverwrite() >= 1) return 1;
    // Reached only when both checks pass. The tests expect list_ to take on the on state as well,
    // and to start afterwards without asking again.
    list_.CopyFileNames(copy);
    return 0;
  }

  TempDir dir_;
  ActiveUserScope user_;
  ManualClockScope clock_;
  TestOwner owner_;
  CMeasChanList list_;
};

// Positions 0 and count+1 give nullptr. After Renumber, position 3 carries index 2, so indexes
// count from zero. With no channel switched on, or no channel at all, nothing starts.
TEST_F(MeasChanListTest, PositionsCountFromOne) {
  Fill(list_, 3);
  EXPECT_EQ(list_.GetCount(), 3);
  EXPECT_EQ(list_.GetAt(0), nullptr);
  EXPECT_EQ(list_.GetAt(4), nullptr);
  EXPECT_STREQ(list_.GetAt(1)->GetName(), "K1");
  list_.Renumber();
  EXPECT_EQ(list_.GetAt(3)->GetIndex(), 2);
  EXPECT_EQ(list_.StartStopChannels(60), 0);
  CMeasChanList empty;
  EXPECT_EQ(empty.StartStopChannels(60), 0);
}

// Copy shrinks 7 to 5 here and grows 2 to 7 below. The copied channels and the list take the
// source's owner.
TEST_F(MeasChanListTest, CopyResizesAndKeepsTheOwner) {
  Fill(list_, 5);
  CMeasChanList seven;
  Fill(seven, 7);
  seven.Copy(list_);
  ASSERT_EQ(seven.GetCount(), 5);
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(seven.GetAt(p)->GetIndex(), p - 1);
    EXPECT_EQ(seven.GetAt(p)->GetOwner(), &owner_);
  }
  EXPECT_EQ(seven.GetOwner(), &owner_);

  CMeasChanList fresh;  // a dialog's list: no owner of its own
  Fill(fresh, 2);
  // Clearing the owners makes sure that those seen after Copy come from bigger.
  for (int p = 1; p <= 2; ++p) fresh.GetAt(p)->SetOwner(nullptr);
  CMeasChanList bigger;
  Fill(bigger, 7);
  bigger.SetOwner(&owner_);
  fresh.Copy(bigger);
  ASSERT_EQ(fresh.GetCount(), 7);
  EXPECT_STREQ(fresh.GetAt(7)->GetName(), "K7");
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(fresh.GetAt(p)->GetOwner(), &owner_) << p;
}

// Sets up K1 enabled and stopped, K2 disabled and stopped, K3 running for Ute and K4 running for
// Otto.
TEST_F(MeasChanListTest, MarksSelectTheRows) {
  Fill(list_, 4);
  list_.GetAt(2)->SetEnabled(FALSE);
  ScriptedMessageBoxes boxes;
  for (int p : {3, 4}) {
    list_.GetAt(p)->SetDataFilePath(dir_.file("k" + std::to_string(p)).c_str());
    list_.GetAt(p)->SetOnFlag(TRUE);
  }
  list_.StartStopChannels(60);  // 3 and 4 run for Ute
  g_UserList.AddUser("Otto", nullptr);
  g_UserList.SetActiveUser("Otto");
  list_.GetAt(4)->Stop();
  list_.GetAt(4)->SetOnFlag(TRUE);
  // K4's file already exists from its first start, so consent is set ahead to avoid a question.
  list_.GetAt(4)->SetOverwriteOk(TRUE);
  list_.StartStopChannels(60);  // 4 runs for Otto
  g_UserList.SetActiveUser("Ute");

  // The call returns 4 yet marks nothing. Flags given together must all hold, so
  // stopped-and-running matches no channel.
  EXPECT_EQ(list_.MarkByFilter(0), 4);
  EXPECT_EQ(list_.CountMarked(), 0);
  EXPECT_EQ(list_.MarkByFilter(MARK_STOPPED | MARK_RUNNING), 0);
  EXPECT_EQ(list_.CountMarked(), 0);

  // The start/stop dialog: enabled stopped channels, and running ones of the active user.
  list_.UnmarkAll();
  // Marks from successive calls add up: K1 from the first call, K3 from the second. K2 is disabled
  // and K4 belongs to Otto.
  list_.MarkByFilter(MARK_ENABLED | MARK_STOPPED);
  list_.MarkByFilter(MARK_ENABLED | MARK_RUNNING | MARK_OWN_USER);
  EXPECT_EQ(list_.CountMarked(), 2);
  std::vector<std::string> rows;
  // TRUE restarts at the first position and FALSE continues; nullptr ends the walk.
  for (CMeasChan* c = list_.NextMarked(TRUE); c != nullptr; c = list_.NextMarked(FALSE)) rows.push_back(c->GetName());
  EXPECT_EQ(rows, (std::vector<std::string>{"K1", "K3"}));

  list_.UnmarkAll();
  list_.MarkByFilter(MARK_OTHER_USER | MARK_RUNNING);
  EXPECT_EQ(list_.NextMarked(TRUE), list_.GetAt(4));
  EXPECT_EQ(list_.NextMarked(FALSE), nullptr);

  list_.UnmarkAll();
  list_.MarkByFilter(MARK_STOPPED);
  // Removes K1 and K2. The rest move up, so K3 is at position 1, and no marks remain.
  EXPECT_EQ(list_.DeleteMarked(), 2);
  EXPECT_STREQ(list_.GetAt(1)->GetName(), "K3");
  EXPECT_EQ(list_.CountMarked(), 0);
  EXPECT_EQ(boxes.count(), 0u);
}

// A channel switched on is checked against every channel, switched on or not. In "channel not to
// start" only channel 3 is on, and its path "/d/A" is the one named. When both channels are on,
// the earlier position's path is named. Empty paths never collide.
TEST_F(MeasChanListTest, DataFileUsedTwiceIsRefused) {
  Fill(list_, 3);
  ScriptedMessageBoxes boxes;
  struct Case {
    const char* label;
    std::vector<std::string> paths;  // of channels 1 to 3
    std::vector<bool> on;
    int result;
    std::string named;
  } cases[] = {
      {"case only differs", {"/d/Ofen.dat", "/d/OFEN.DAT", "/d/b"}, {true, true, false}, 1, "/d/Ofen.dat"},
      // Windows-1252 letters fold too, whatever the locale.
      {"umlauts differ in case", {"/d/\xC4pfel", "/d/\xE4PFEL", "/d/b"}, {true, true, false}, 1, "/d/\xC4pfel"},
      {"channel not to start", {"/d/a", "/d/b", "/d/A"}, {false, false, true}, 1, "/d/A"},
      {"empty paths", {"", "", "/d/a"}, {true, true, true}, 0, ""},
      {"distinct", {"/d/a", "/d/b", "/d/c"}, {true, true, true}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    boxes.Clear();
    for (int p = 1; p <= 3; ++p) {
      list_.GetAt(p)->SetDataFilePath(c.paths[static_cast<size_t>(p - 1)].c_str());
      list_.GetAt(p)->SetOnFlag(c.on[static_cast<size_t>(p - 1)]);
    }
    EXPECT_EQ(list_.CheckDuplicateFiles(FALSE), c.result);
    if (c.result == 1) {
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{DuplicateText(c.named)});
    } else {
      EXPECT_EQ(boxes.count(), 0u);
    }
  }
  // After the last case, channel 1 holds /d/a. Upper case finds it here too, and the second
  // argument changes the result.
  EXPECT_EQ(list_.FindDataFile(nullptr, 0), -1);
  EXPECT_EQ(list_.FindDataFile("/D/A", 0), 1);
  EXPECT_EQ(list_.FindDataFile("/d/a", 1), 0);
}

TEST_F(MeasChanListTest, StartStopDialogFlow) {
  Fill(list_, 3);
  for (int p = 1; p <= 3; ++p) {
    // Each existing file makes starting that channel raise an overwrite question.
    ASSERT_TRUE(WriteFileBytes(dir_.file("K" + std::to_string(p)), "old"));
  }
  CMeasChanList copy;
  copy.Copy(list_);
  for (int p = 1; p <= 3; ++p) copy.GetAt(p)->SetOn(1);
  EXPECT_STREQ(copy.GetAt(2)->GetDataFileName(), "K2");

  // Yes, then No: the check stops at the second question and nothing goes back.
  {
    // Two answers, two questions: the No stops the check before K3 is asked about.
    ScriptedMessageBoxes boxes({IDYES, IDNO});
    EXPECT_EQ(DialogOk(copy), 1);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{ExistsText(dir_.file("K1")), ExistsText(dir_.file("K2"))}));
    EXPECT_FALSE(list_.GetAt(1)->IsOn());
  }
  // A new OK asks again from the first; then the channels start without a further question.
  {
    // Three Yes answers let DialogOk return 0, and StartStopChannels then asks nothing.
    ScriptedMessageBoxes boxes({IDYES, IDYES, IDYES});
    ASSERT_EQ(DialogOk(copy), 0);
    EXPECT_EQ(boxes.count(), 3u);
    boxes.Clear();
    EXPECT_EQ(list_.CountToStart(), 3);
    EXPECT_EQ(list_.StartStopChannels(60), 3);
    EXPECT_EQ(boxes.count(), 0u);
  }
  for (int p = 1; p <= 3; ++p) {
    const CMeasChan* chan = list_.GetAt(p);
    EXPECT_TRUE(chan->IsRunning());
    EXPECT_EQ(chan->GetOwner(), &owner_);
    // The 3-byte "old" content is replaced, not appended to.
    EXPECT_EQ(FileSize(dir_.file("K" + std::to_string(p))), 1036);  // emptied and written anew
  }
  EXPECT_EQ(list_.GetRunningCount(), 3);

  // Stop channel 2 through the dialog; the others run on.
  copy.Copy(list_);
  EXPECT_TRUE(copy.GetAt(2)->IsRunning());
  EXPECT_FALSE(copy.GetAt(2)->IsOpen());  // a copy is never open
  copy.GetAt(2)->SetOn(0);
  ASSERT_EQ(DialogOk(copy), 0);
  EXPECT_EQ(list_.StartStopChannels(60), 2);
  EXPECT_FALSE(list_.GetAt(2)->IsRunning());
  EXPECT_TRUE(list_.GetAt(1)->IsOpen());
}

// "Ofen?" beside an existing "Ofen1": the name carries no pattern, and
// nothing asks to overwrite a file that is not there.
TEST_F(MeasChanListTest, WildcardsInTheChannelNameNameNoOtherFile) {
  Fill(list_, 1);
  list_.GetAt(1)->SetName("Ofen?");
  ASSERT_TRUE(WriteFileBytes(dir_.file("Ofen1"), "old"));
  CMeasChanList copy;
  copy.Copy(list_);
  copy.GetAt(1)->SetOn(1);
  ScriptedMessageBoxes boxes;
  ASSERT_EQ(DialogOk(copy), 0);
  EXPECT_EQ(boxes.count(), 0u);
  // The '?' becomes '_' in the file name, so Ofen1 is neither asked about nor touched.
  EXPECT_STREQ(list_.GetAt(1)->GetDataFileName(), "Ofen_");
  EXPECT_EQ(list_.StartStopChannels(60), 1);
  EXPECT_EQ(FileSize(dir_.file("Ofen_")), 1036);
  EXPECT_EQ(ReadFileBytes(dir_.file("Ofen1")), "old");
}

TEST_F(MeasChanListTest, TypedFileNameIsTheFileThatStarts) {
  Fill(list_, 2);
  CMeasChanList copy;
  copy.Copy(list_);
  copy.GetAt(1)->SetOn(1);
  // A name typed into the file name column lands in the user's data folder. GetDataDir ends with a
  // slash.
  copy.GetAt(1)->SetColumnText(CHANCOL_FILENAME, "Lauf7.dat");
  ScriptedMessageBoxes boxes;
  ASSERT_EQ(DialogOk(copy), 0);
  const std::string path = dir_.file("Lauf7.dat");
  EXPECT_STREQ(list_.GetAt(1)->GetDataFilePath(), path.c_str());
  EXPECT_STREQ(list_.GetAt(1)->GetDataFileName(), "Lauf7.dat");
  EXPECT_STREQ(list_.GetAt(1)->GetDataDir(), (dir_.path() + "/").c_str());
  EXPECT_TRUE(list_.GetAt(1)->IsOn());
  EXPECT_EQ(list_.StartStopChannels(60), 1);
  EXPECT_EQ(FileSize(path), 1036);
  EXPECT_EQ(boxes.count(), 0u);
}

// A user's folder and a channel's name with umlauts: the file is named in
// UTF-8 on disk, its texts stay Windows-1252, the records arrive, and the
// reader opens it by its name in memory.
TEST_F(MeasChanListTest, UmlautsInFolderAndChannelNameAreUtf8OnDisk) {
  // Each NameForms entry has a memory form, which the code is given, and a disk form, which names
  // the file on disk. The folder is created by its disk form, while the user's folder is set by
  // its memory form.
  const NameForms& folder = UmlautNames()[0];
  const NameForms& file = UmlautNames()[1];
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file(folder.disk)));
  g_UserList.GetUser(1)->SetDataDir(dir_.file(folder.memory).c_str());
  g_UserList.GetUser(1)->SetDataName("&CH.dat");
  const char name[] = "Au\xDF" "enf\xFC" "hler Nord/S\xFC" "d";
  Fill(list_, 1);
  list_.GetAt(1)->SetName(name);
  CMeasChanList copy;
  copy.Copy(list_);
  copy.GetAt(1)->SetOn(1);
  ScriptedMessageBoxes boxes;
  ASSERT_EQ(DialogOk(copy), 0);
  const std::string path = dir_.file(folder.memory + "/" + file.memory);
  EXPECT_STREQ(list_.GetAt(1)->GetDataFilePath(), path.c_str());
  ASSERT_EQ(list_.StartStopChannels(60), 1);
  CMeasChan* chan = list_.GetAt(1);
  // Three records, each written without error, later counted by the reader.
  for (DWORD counter = 1; counter <= 3; ++counter) {
    chan->TakeValue(counter, 60, 10000);
    EXPECT_EQ(chan->WriteNewRecord(), 0);
  }
  EXPECT_FALSE(chan->HasWriteError());
  // Exactly one entry on disk, in its disk form, although the channel's path holds the memory
  // form.
  EXPECT_EQ(NamesOnDisk(dir_.file(folder.disk)), std::vector<std::string>{file.disk});

  CDataFile reader;
  ASSERT_EQ(reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0);
  ASSERT_EQ(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.GetName(), name);
  EXPECT_EQ(reader.GetRecordCount(), 3u);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MeasChanListTest, ChannelsWithoutNameAreNotDuplicatesAndDoNotStart) {
  // With no name from the format, the paths stay empty. They raise no duplicate or overwrite
  // question, and each start is refused with one box per channel.
  g_UserList.GetUser(1)->SetDataName("");  // the format gives no name
  Fill(list_, 2);
  CMeasChanList copy;
  copy.Copy(list_);
  for (int p = 1; p <= 2; ++p) copy.GetAt(p)->SetOn(1);
  ScriptedMessageBoxes boxes;
  ASSERT_EQ(DialogOk(copy), 0);
  EXPECT_STREQ(list_.GetAt(1)->GetDataFilePath(), "");
  EXPECT_EQ(list_.StartStopChannels(60), 0);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                               "Messkanal <K1> - Datenfile Name nicht gesetzt - Start abgebochen!",
                               "Messkanal <K2> - Datenfile Name nicht gesetzt - Start abgebochen!"}));
}

// Channel 2's folder does not exist, and channel 3 never got a path. Channel 1 still runs, while
// the two failures lose their on flag.
TEST_F(MeasChanListTest, FailedStartAffectsOnlyThatChannel) {
  Fill(list_, 3);
  list_.GetAt(1)->SetDataFilePath(dir_.file("k1").c_str());
  list_.GetAt(2)->SetDataFilePath(dir_.file("missing/k2").c_str());
  for (int p = 1; p <= 3; ++p) list_.GetAt(p)->SetOnFlag(TRUE);
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(list_.StartStopChannels(60), 1);
  EXPECT_EQ(boxes.count(), 2u);  // the folder and the missing name
  EXPECT_TRUE(list_.GetAt(1)->IsRunning());
  EXPECT_FALSE(list_.GetAt(2)->IsOn());
  EXPECT_FALSE(list_.GetAt(3)->IsOn());
}

TEST_F(MeasChanListTest, ResetMinMaxRestartsWithTheNextValue) {
  Fill(list_, 2);
  for (int p = 1; p <= 2; ++p) {
    CMeasChan* chan = list_.GetAt(p);
    chan->SetRaw(110.0f);
    chan->ProcessValue();
    chan->SetRaw(120.0f);
    chan->ProcessValue();
  }
  // After the reset, min and max no longer carry 110 or 120. The next processed value becomes both
  // min and max.
  list_.ResetMinMax();
  for (int p = 1; p <= 2; ++p) {
    CMeasChan* chan = list_.GetAt(p);
    const double before = chan->GetMin();
    chan->SetRaw(115.0f);
    chan->ProcessValue();
    EXPECT_NE(chan->GetMin(), before);
    EXPECT_EQ(chan->GetMin(), chan->GetTemp());
    EXPECT_EQ(chan->GetMax(), chan->GetTemp());
  }
}

}  // namespace
