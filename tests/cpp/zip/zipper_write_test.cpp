// Writing archives through the library: single files, encryption, split files, removable disks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/fault.h"
#include "zip/ZipperArchive.h"
#include "zip/ZipperException.h"
#include "zip/ZipperPlatform.h"
#include "zip_test_support.h"

using namespace zip_test;

namespace {

// Takes ownership of the exception and deletes it. It returns the library's cause code, or -1 for
// an exception of another type.
int code_of(CException* e)
{
    auto* z = dynamic_cast<CZipperException*>(e);
    int code = z ? z->m_iCause : -1;
    e->Delete();
    return code;
}

// Looks the member up without case sensitivity. A missing name records a failure and returns an
// empty string, so comparisons simply fail instead of extracting index -1.
std::string extract_named(CZipperArchive& archive, const char* name)
{
    int index = archive.FindFile(name, CZipperArchive::ffNoCaseSens);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return std::string();
    CZipperMemFile mem;
    EXPECT_TRUE(archive.ExtractFile(WORD(index), mem)) << name;
    return std::string(mem.GetData() ? mem.GetData() : "", size_t(mem.GetLength()));
}

struct Member {
    // Names use backslashes, and a trailing one marks a folder.
    const char* name;      // as the module writes it
    const char* peer_name; // as a peer lists it
    // Level 0 stores the data. Any other value, including -1, gives the deflate method 8, as
    // NewArchiveReadsBackAndPassesThePeer checks.
    int level;
    std::string data;
};

// Each call rebuilds the list, and tests compare data from separate calls, so they rely on the
// sample helpers giving the same bytes each time.
std::vector<Member> members()
{
    return {
        {"readme.txt", "readme.txt", 0, "stored bytes\n"},
        {"fast.txt", "fast.txt", 1, sample_text(20000, 2)},
        {"best.txt", "best.txt", 9, sample_text(20000, 3)},
        {"empty.txt", "empty.txt", -1, ""},
        {"sub\\", "sub/", 0, ""},
        {"sub\\deep\\big.txt", "sub/deep/big.txt", -1, sample_text(400000, 4)},
        {"noise.bin", "noise.bin", -1, sample_noise(70000)},
    };
}

void add_all(CZipperArchive& archive, const std::vector<Member>& list)
{
    // An ASSERT inside this helper returns only from the helper. The calling test goes on after a
    // failed member.
    for (const Member& m : list) ASSERT_TRUE(archive.AddMember(m.name, m.data.data(), DWORD(m.data.size()), m.level)) << m.name;
}

class Writing : public ::testing::Test {
protected:
    // Faults are cleared before and after each test, so an injected fault never reaches another
    // test.
    void SetUp() override { zev_fault_clear(); }
    void TearDown() override { zev_fault_clear(); }
    // Each test gets its own folder, unlike the read suite's shared one.
    zev_temp_root dir{"zip_write"};  // the drives a test maps are unmapped afterwards
};

}  // namespace

TEST_F(Writing, NewArchiveReadsBackAndPassesThePeer)
{
    fs::path path = dir / "new.zip";
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        add_all(archive, members());
        archive.SetGlobalComment("made by the test");
        archive.Close();
    }
    int status = 0;
    // unzip -t tests every member's CRC; -z prints the global comment.
    run("unzip -tq " + quote(path) + " >/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(run("unzip -z " + quote(path)).find("made by the test"), std::string::npos);
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
    ASSERT_EQ(archive.GetCount(), members().size());
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        const CZipperFileHeader* h = archive.GetHeader(WORD(archive.FindFile(m.name, 2)));
        EXPECT_EQ(h->m_uMethod, m.level == 0 ? 0 : 8);
        // A plain, unencrypted archive is written with the sizes in the local headers, never after
        // the data.
        EXPECT_FALSE(h->IsDataDescriptor());
        if (h->IsFolder()) continue;
        EXPECT_EQ(extract_named(archive, m.name), m.data);
        // The peer is given the forward-slash name that it lists.
        EXPECT_EQ(run("unzip -p " + quote(path) + " " + quote(m.peer_name)), m.data);
    }
}

namespace {

class CountSteps : public CZipperActionCallback {
public:
    // Never asks to stop; it only counts the calls and adds up the bytes reported.
    bool Callback(DWORD progress) override
    {
        ++steps;
        done += progress;
        return true;
    }
    int steps = 0;
    DWORD done = 0;
};

}  // namespace

// Members of many megabytes go into mapped memory whose pages a helper thread brings in while
// inflate writes: the bytes must come out whole, in large steps or in the caller's small ones,
// whether the memory file starts empty or already holds data.
TEST_F(Writing, LargeMembersExtractWholeInEveryStepSize)
{
    fs::path path = dir / "large.zip";
    // 24 MiB of text is deflated, and 6 MiB of noise is stored by level 0.
    std::string text = sample_text(24 << 20, 11);
    std::string stored = sample_noise(6 << 20, 12);
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        ASSERT_TRUE(archive.AddMember("large.txt", text.data(), DWORD(text.size())));
        ASSERT_TRUE(archive.AddMember("stored.bin", stored.data(), DWORD(stored.size()), 0));
        archive.Close();
    }
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
    // held prefills the memory file with that many bytes, which the extraction must keep in front
    // of the member's data.
    struct Case { const char* member; const std::string* data; bool watched; size_t held; } cases[] = {
        {"large.txt", &text, false, 0}, {"large.txt", &text, true, 0},  {"large.txt", &text, false, 5 << 20},
        {"stored.bin", &stored, false, 0}, {"stored.bin", &stored, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + (c.watched ? " watched" : "") + " held " + std::to_string(c.held));
        CountSteps steps;
        if (c.watched) archive.SetCallback(&steps, CZipperArchive::cbExtract);
        CZipperMemFile mem;
        std::string head(c.held, 'h');
        if (c.held) mem.Write(head.data(), UINT(head.size()));
        // Extraction goes in 65536-byte steps, which are the callback sizes counted below.
        ASSERT_TRUE(archive.ExtractFile(WORD(archive.FindFile(c.member, 2)), mem, true, 65536, 0xFFFFFFFF));
        // The position is left at the start of the extracted data, just after the held bytes.
        EXPECT_EQ(mem.GetPosition(), c.held);
        ASSERT_EQ(mem.GetLength(), c.held + c.data->size());
        EXPECT_TRUE(std::string(mem.GetData(), c.held) == head);
        EXPECT_TRUE(std::string(mem.GetData() + c.held, c.data->size()) == *c.data);
        if (c.watched) {
            EXPECT_EQ(steps.done, c.data->size());
            // The caller's steps, and a last one with what is left (here nothing).
            EXPECT_EQ(steps.steps, int(c.data->size() / 65536 + 1));
        }
        archive.SetCallback(nullptr, CZipperArchive::cbExtract);
    }
}

TEST_F(Writing, EncryptedMembersOpenWithTheirPasswordOnly)
{
    fs::path path = dir / "secret.zip";
    // The list holds a stored member, a level-1 member and the large nested one, so encryption is
    // tried with both methods.
    std::vector<Member> list = {members()[0], members()[1], members()[5]};
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        // The password is set before the members are added, so every member is encrypted.
        ASSERT_TRUE(archive.SetPassword("tiger"));
        add_all(archive, list);
        archive.Close();
    }
    for (const Member& m : list) EXPECT_EQ(run("unzip -P tiger -p " + quote(path) + " " + quote(m.peer_name)), m.data);
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
    archive.SetPassword("tiger");
    for (const Member& m : list) {
        EXPECT_TRUE(archive.GetHeader(WORD(archive.FindFile(m.name, 2)))->IsEncrypted());
        EXPECT_EQ(extract_named(archive, m.name), m.data);
    }
    // A null password clears it, and the next extraction fails with badPassword.
    archive.SetPassword(nullptr);
    CZipperMemFile mem;
    try {
        archive.ExtractFile(0, mem);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(code_of(e), CZipperException::badPassword);
    }
}

// A name outside ASCII goes out as UTF-8 with the format's flag for it (bit 11): every peer and
// the library itself read it back as it was written. Names in ASCII keep the plain form, and a
// name that is no UTF-8 still goes through the DOS code page. Reading honours the flag whatever
// system made the member.
TEST_F(Writing, NamesOutsideAsciiAreWrittenAsFlaggedUtf8)
{
    struct Name { const char* name; const char* peer_name; bool flagged; } names[] = {
        {"caf\xC3\xA9_\xC3\xBC.txt", "caf\xC3\xA9_\xC3\xBC.txt", true},
        {"sub\\\xE6\x97\xA5\xE6\x9C\xAC.txt", "sub/\xE6\x97\xA5\xE6\x9C\xAC.txt", true},
        {"plain.txt", "plain.txt", false},
        {"gr\xFCn.txt", "gr\x81n.txt", false},  // not UTF-8: the DOS code page, as before
    };
    fs::path path = dir / "names.zip";
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        // The data written is the peer name's bytes, so each extraction must return exactly those
        // bytes.
        for (const Name& n : names) ASSERT_TRUE(archive.AddMember(n.name, n.peer_name, DWORD(std::strlen(n.peer_name)), 6));
        archive.Close();
    }
    // For a flagged member the script writes the name's UTF-8 bytes; otherwise it re-encodes the
    // name to cp437 to get back the stored bytes. It then prints the flag value, 2048 or 0, after
    // the name.
    std::string listed_python = run("python3 -c \"import sys, zipfile\n"
                                    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                    " sys.stdout.buffer.write(i.orig_filename.encode('utf-8', 'surrogateescape') if i.flag_bits & 0x800 "
                                    "else i.orig_filename.encode('cp437'))\n"
                                    " print(' %d' % (i.flag_bits & 0x800))\" " + quote(path));
    std::string listed_unzip = run("LC_ALL=C.UTF-8 unzip -Z1 " + quote(path));
    std::string listed_bsdtar = run("LC_ALL=C.UTF-8 bsdtar -tf " + quote(path));
    // 7z -slt prints one "Path = " line per member, and sed keeps only the names.
    std::string listed_7z = run("LC_ALL=C.UTF-8 7z l -slt " + quote(path) + " | sed -n 's/^Path = //p'");
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
    for (const Name& n : names) {
        SCOPED_TRACE(n.peer_name);
        // The case-sensitive lookup with the backslash name must find the member, and the library
        // must give back the exact name bytes it was given, the non-UTF-8 one included.
        int index = archive.FindFile(n.name, CZipperArchive::ffCaseSens);
        ASSERT_GE(index, 0);
        EXPECT_EQ(archive.GetHeader(WORD(index))->GetFileName(), CString(n.name));
        EXPECT_EQ((archive.GetHeader(WORD(index))->m_uFlag & CZipperFileHeader::flagUtf8) != 0, n.flagged);
        EXPECT_EQ(extract_named(archive, n.name), n.peer_name);
        EXPECT_NE(listed_python.find(std::string(n.peer_name) + (n.flagged ? " 2048" : " 0")), std::string::npos)
            << listed_python;
        if (!n.flagged) continue;  // the peers show a DOS name each in its own way
        for (const std::string* listed : {&listed_unzip, &listed_bsdtar})
            EXPECT_NE(listed->find(std::string(n.peer_name) + "\n"), std::string::npos) << *listed;
        std::string in_7z = n.peer_name;
        for (char& ch : in_7z)
            if (ch == '/') ch = '\\';
        // 7z may show the folder separator as a backslash, so either form is accepted.
        EXPECT_TRUE(listed_7z.find(std::string(n.peer_name) + "\n") != std::string::npos ||
                    listed_7z.find(in_7z + "\n") != std::string::npos) << listed_7z;
    }
    // The same object is opened again on another archive after Close.
    archive.Close();

    // A member made on MS-DOS whose name carries the flag is UTF-8, not the DOS code page.
    fs::path dos = dir / "dos_utf8.zip";
    int status = 0;
    // create_system 0 marks the member as made on MS-DOS. zipfile sets the UTF-8 flag because the
    // name is not ASCII.
    run("python3 -c \"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "i = zipfile.ZipInfo('caf\\u00e9.txt')\n"
        "i.create_system = 0\n"
        "z.writestr(i, 'dos')\n"
        "z.close()\" " + quote(dos), &status);
    ASSERT_EQ(status, 0);
    archive.Open(dos.c_str(), CZipperArchive::zipOpenReadOnly);
    ASSERT_EQ(archive.GetCount(), 1);
    EXPECT_EQ(archive.GetHeader(0)->GetSystem(), 0);
    EXPECT_STREQ(archive.GetHeader(0)->GetFileName(), "caf\xC3\xA9.txt");
}

TEST_F(Writing, SplitArchiveNamesItsVolumesAndReadsBack)
{
    fs::path path = dir / "data.zip";
    {
        CZipperArchive archive;
        // 65536 is the size of each volume but the last.
        archive.Open(path.c_str(), CZipperArchive::zipCreateSpan, 65536);
        add_all(archive, members());
        archive.Close();
    }
    // The volumes in order, the last under the archive's own name.
    EXPECT_TRUE(fs::exists(dir / "data.z01"));
    EXPECT_TRUE(fs::exists(dir / "data.z02"));
    EXPECT_TRUE(fs::exists(path));
    // The first volume starts with the span signature, not a local header.
    EXPECT_EQ(zev_test_read_file(dir / "data.z01").substr(0, 4), std::string("PK\x07\x08", 4));
    // Every full volume is exactly the given size.
    for (const char* v : {"data.z01", "data.z02"}) EXPECT_EQ(fs::file_size(dir / v), 65536u) << v;
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
        EXPECT_TRUE(archive.m_storage.IsSplit());
        for (const Member& m : members()) {
            if (!archive.GetHeader(WORD(archive.FindFile(m.name, 2)))->IsFolder()) {
                EXPECT_EQ(extract_named(archive, m.name), m.data);
            }
        }
    }
    // The peer joins the volumes into one archive that its extractor accepts.
    int status = 0;
    // zip -s 0 joins the volumes into joined.zip, which unzip then tests.
    run("cd " + quote(dir.root) + " && zip -q -s 0 data.zip --out joined.zip && unzip -tq joined.zip >/dev/null", &status);
    EXPECT_EQ(status, 0);
}

TEST_F(Writing, HundredthVolumeIsRefused)
{
    fs::path path = dir / "many.zip";
    CZipperArchive archive;
    // With 1000-byte volumes, 120000 stored bytes would need about 120 volumes. Adding the member
    // fails with tooManyVolumes once the volume after z99 is needed.
    archive.Open(path.c_str(), CZipperArchive::zipCreateSpan, 1000);
    std::string noise = sample_noise(120000);
    try {
        archive.AddMember("noise.bin", noise.data(), DWORD(noise.size()), 0);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(code_of(e), CZipperException::tooManyVolumes);
    }
    archive.Close(1);
    // The volumes up to z99 stay on disk, but the archive under its own name is not written.
    EXPECT_TRUE(fs::exists(dir / "many.z99"));
    EXPECT_FALSE(fs::exists(dir / "many.z100"));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Writing, SpannedArchiveThatStayedInOneVolumeBecomesAPlainOne)
{
    fs::path path = dir / "one.zip";
    std::vector<Member> list = {members()[0], members()[1], members()[3]};
    {
        CZipperArchive archive;
        // The 10 MiB volume size is more than every member needs, so nothing passes to a second
        // volume.
        archive.Open(path.c_str(), CZipperArchive::zipCreateSpan, 10 << 20);
        add_all(archive, list);
        // The members added before this line are not encrypted. secret.txt is added after it, so
        // only that member is encrypted.
        archive.SetPassword("tiger");
        std::string secret = "kept with its descriptor\n";
        ASSERT_TRUE(archive.AddMember("secret.txt", secret.data(), DWORD(secret.size())));
        archive.Close();
    }
    EXPECT_FALSE(fs::exists(dir / "one.z01"));
    std::string bytes = zev_test_read_file(path);
    // A plain archive starts with a local header, where a spanned one would start with the span
    // signature.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    int status = 0;
    run("unzip -P tiger -tq " + quote(path) + " >/dev/null", &status);
    EXPECT_EQ(status, 0);
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
    EXPECT_FALSE(archive.m_storage.IsSpanMode());
    for (const Member& m : list) {
        EXPECT_FALSE(archive.GetHeader(WORD(archive.FindFile(m.name, 2)))->IsDataDescriptor()) << m.name;
        EXPECT_EQ(extract_named(archive, m.name), m.data);
    }
    // The encrypted member keeps the flag saying sizes follow its data, while the others do not
    // have it.
    EXPECT_TRUE(archive.GetHeader(WORD(archive.FindFile("secret.txt", 2)))->IsDataDescriptor());
    archive.SetPassword("tiger");
    EXPECT_EQ(extract_named(archive, "secret.txt"), "kept with its descriptor\n");
}

TEST_F(Writing, FailureWhileWritingKeepsTheOldArchive)
{
    fs::path path = dir / "keep.zip";
    {
        CZipperArchive archive;
        // The second zipCreate on the same path must not touch these bytes until it closes
        // successfully.
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        add_all(archive, {members()[0]});
        archive.Close();
    }
    std::string before = zev_test_read_file(path);
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        // The next write the library makes fails, which surfaces as an exception while the large
        // member is added or on Close.
        zev_fault_inject(zev_fault::write);
        try {
            add_all(archive, {members()[5]});
            archive.Close();
            ADD_FAILURE() << "the write fault was not felt";
        } catch (CException* e) {
            e->Delete();
            archive.Close(1);
        }
    }
    EXPECT_EQ(zev_test_read_file(path), before);
    size_t files = 0;
    // Counts what the folder holds. A temporary file left behind by the failed write would make
    // the count more than one.
    for (const auto& e : fs::directory_iterator(dir.root)) files += e.path() != dir.c();
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
    // An archive never closed is dropped, not left half written.
    {
        // This archive is destroyed without Close, and no file may appear under its name.
        CZipperArchive archive;
        archive.Open((dir / "dropped.zip").c_str(), CZipperArchive::zipCreate);
        add_all(archive, {members()[0]});
    }
    EXPECT_FALSE(fs::exists(dir / "dropped.zip"));
}

TEST_F(Writing, WritingNeedsANewArchive)
{
    fs::path path = dir / "ro.zip";
    {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipCreate);
        add_all(archive, {members()[0]});
        EXPECT_FALSE(archive.BeginExtract(0));  // nothing is read while writing
        archive.Close();
    }
    std::string before = zev_test_read_file(path);
    // Opening an existing archive, whether for update or read only, refuses AddMember with false
    // and leaves its bytes untouched.
    for (int mode : {CZipperArchive::zipOpen, CZipperArchive::zipOpenReadOnly}) {
        CZipperArchive archive;
        archive.Open(path.c_str(), mode);
        EXPECT_FALSE(archive.AddMember("x.txt", "x", 1));
        archive.Close();
    }
    EXPECT_EQ(zev_test_read_file(path), before);
}

namespace {

// Simulated removable drive A: each disk is a folder under `disks`; putting a disk in moves
// its file into the drive's folder.
class DiskChanger : public CZipperSpanCallback {
public:
    DiskChanger(fs::path drive, fs::path disks) : m_drive(std::move(drive)), m_disks(std::move(disks)) {}
    // code is the number of bytes the disk must have room for, or -1 when the disk is wanted for
    // reading. Returning false refuses the request, and the library reports it as aborted.
    bool RequestDisk(DWORD disk, LONGLONG code) override
    {
        calls.push_back(code);
        // More than 50 calls are taken as a loop and refused.
        if (calls.size() > 50 || refuse) return false;
        // Take out what is in the drive and keep it as the disk it was.
        for (const auto& e : fs::directory_iterator(m_drive)) {
            // The label is read again on each pass; the label file itself is skipped and removed
            // once the loop ends.
            std::string label = zev_test_read_file(m_drive / ".zev_volume_label");
            if (e.path().filename() == ".zev_volume_label") continue;
            fs::path keep = m_disks / (label.empty() ? "unlabelled" : label);
            fs::create_directories(keep);
            fs::rename(e.path(), keep / e.path().filename());
        }
        fs::remove(m_drive / ".zev_volume_label");
        // A wanted disk for reading is put back with its file.
        if (code == -1) {
            char label[32];
            // %.3u pads the disk number to three digits, so disk 2 gives "pkback# 002".
            std::snprintf(label, sizeof label, "pkback# %.3u", unsigned(disk));
            fs::path from = m_disks / label;
            if (fs::exists(from))
                for (const auto& e : fs::directory_iterator(from)) fs::rename(e.path(), m_drive / e.path().filename());
        }
        return true;
    }
    // Every code passed in, in order, for the test to compare.
    std::vector<LONGLONG> calls;
    bool refuse = false;

private:
    fs::path m_drive, m_disks;
};

}  // namespace

TEST_F(Writing, RemovableDisksAreAskedForOneByOne)
{
    fs::path drive = dir / "drive_a", disks = dir / "disks";
    fs::create_directories(drive);
    // These variables tell the platform layer which folder stands for drive A, that A is
    // removable, and how much each disk holds.
    setenv("ZEV_DRIVE_A", drive.c_str(), 1);
    setenv("ZEV_DRIVE_TYPE_A", "removable", 1);
    setenv("ZEV_REMOVABLE_CAPACITY", "70000", 1);
    // 150000 stored bytes on 70000-byte disks need three disks.
    std::string noise = sample_noise(150000);
    // The changer is declared before every archive so that it outlives them; each archive keeps a
    // pointer to it.
    DiskChanger changer(drive, disks);
    {
        CZipperArchive archive;
        try {
            // Spanning onto a removable drive needs a span callback, so Open fails with
            // noCallback.
            archive.Open("A:\\arch.zip", CZipperArchive::zipCreateSpan);
            ADD_FAILURE();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::noCallback);
        }
        try {
            archive.SetSpanCallback(&changer);
            // A path on a drive that is not removable is refused for spanning even with a
            // callback.
            archive.Open((dir / "not_removable.zip").c_str(), CZipperArchive::zipCreateSpan);
            ADD_FAILURE();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::nonRemovable);
        }
        archive.Open("A:\\arch.zip", CZipperArchive::zipCreateSpan);
        ASSERT_TRUE(archive.AddMember("noise.bin", noise.data(), DWORD(noise.size()), 0));
        archive.Close();
    }
    // One request a disk, each with the bytes it must have room for: the span signature's four
    // on the first, one on the others.
    EXPECT_EQ(changer.calls, (std::vector<LONGLONG>{4, 1, 1}));
    // The first two disks were taken out as the next ones were asked for. The last one is still in
    // the drive under its label.
    EXPECT_TRUE(fs::exists(disks / "pkback# 001" / "arch.zip"));
    EXPECT_TRUE(fs::exists(disks / "pkback# 002" / "arch.zip"));
    EXPECT_EQ(ZipperPlatform::GetVolLabel("A:\\arch.zip"), CString("pkback# 003"));
    {
        // Reading asks for each disk in turn.
        CZipperArchive archive;
        // Reading also needs the callback to ask for each disk in turn.
        archive.SetSpanCallback(&changer);
        archive.Open("A:\\arch.zip", CZipperArchive::zipOpenReadOnly);
        EXPECT_TRUE(archive.m_storage.IsRemovable());
        EXPECT_EQ(extract_named(archive, "noise.bin"), noise);
    }
    changer.refuse = true;
    {
        CZipperArchive archive;
        archive.SetSpanCallback(&changer);
        // The last disk is in the drive again after reading; asking for the first is refused.
        try {
            // With refuse set, the request for the first disk fails, and the library reports it as
            // aborted.
            archive.Open("A:\\arch.zip", CZipperArchive::zipOpenReadOnly);
            extract_named(archive, "noise.bin");
            ADD_FAILURE();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::aborted);
        }
    }
    {
        CZipperArchive archive;
        try {
            // A removable archive cannot even be opened for reading without a callback.
            archive.Open("A:\\arch.zip", CZipperArchive::zipOpenReadOnly);
            ADD_FAILURE();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::noCallback);
        }
    }
}
