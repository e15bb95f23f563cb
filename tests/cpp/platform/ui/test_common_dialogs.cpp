// The common dialogs through the driver, and a dialog painted into a PNG.
#include <cstdlib>
#include <filesystem>

#include "platform/gdi_png.h"
#include "platform/ui/commdlg.h"
#include "test_support.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the common dialogs: each test gets its own temp root, and SetUp seeds it with
// exists.txt so the open and save checks have a file that is really there.
class CommonDialogTest : public UiTest {
protected:
    CommonDialogTest() : temp("ui") {}
    void SetUp() override
    {
        // The base SetUp runs first so the fixture is ready before any file is written.
        UiTest::SetUp();
        zev_test_write_file(dir / "exists.txt", "x");
    }
    zev_temp_root temp;
    // dir is declared after temp, so its initialiser reads temp.root only once temp has been
    // built; swapping the two members would read an unbuilt object.
    const fs::path dir = temp.root;
    OPENFILENAMEA ofn(char* buf, DWORD size, DWORD flags, const char* ext = nullptr)
    {
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.lpstrFile = buf;
        o.nMaxFile = size;
        o.Flags = flags;
        o.lpstrDefExt = ext;
        // The returned struct keeps only a pointer to the initial folder, so its text must outlive
        // this call; a local string would dangle. Being static, every struct built by ofn shares
        // the latest copy.
        static std::string folder;
        folder = dir.string();
        o.lpstrInitialDir = folder.c_str();
        return o;
    }
};

int g_callbacks = 0;
// On BFFM_SELCHANGED, a path that cannot be read or that contains "bad" disables OK, and the path
// goes into the status text. On BFFM_INITIALIZED it selects the path the caller passed in the
// browse info's lParam.
int folder_callback(HWND h, UINT msg, LPARAM lp, LPARAM data)
{
    ++g_callbacks;
    if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        // A path the caller does not want: OK is disabled.
        if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), path) || std::string(path).find("bad") != std::string::npos)
            EnableWindow(GetDlgItem(h, IDOK), FALSE);
        SendMessageA(h, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    // TRUE in wParam marks lParam as a path string rather than an item list.
    if (msg == BFFM_INITIALIZED && data) SendMessageA(h, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

TEST_F(CommonDialogTest, OpenAndSaveTakeTheQueuedFileWithTheirChecks)
{
    char buf[1040] = "";
    OPENFILENAMEA o = ofn(buf, sizeof buf, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameA(&o));  // nothing queued: cancelled
    // A zero extended error is what tells a cancel apart from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // OFN_FILEMUSTEXIST refuses missing.txt, and the driver then takes the next queued name; the
    // message-box event checked below records that refusal.
    queue("file", "missing.txt");  // refused with a message, the dialog stays
    queue("file", "exists.txt");
    ASSERT_TRUE(GetOpenFileNameA(&o));
    EXPECT_EQ(std::string(buf), dir.string() + "\\exists.txt");
    // nFileOffset points just past the last backslash and nFileExtension just past the dot, so for
    // "<dir>\exists.txt" they give "exists.txt" and "txt".
    EXPECT_EQ(std::string(buf + o.nFileOffset), "exists.txt");
    EXPECT_EQ(std::string(buf + o.nFileExtension), "txt");
    EXPECT_TRUE(has_event("message box: Open: "));

    // Save: the default extension is added, and replacing a file asks first (default No).
    char out[1040] = "";
    OPENFILENAMEA s = ofn(out, sizeof out, OFN_OVERWRITEPROMPT, "txt");
    // "exists" gains the default extension and becomes exists.txt. With no answer queued, the
    // overwrite prompt takes No, so the dialog stays open and the next name, "new", is returned as
    // new.txt.
    queue("file", "exists");
    queue("file", "new");
    ASSERT_TRUE(GetSaveFileNameA(&s));
    EXPECT_EQ(std::string(out), dir.string() + "\\new.txt");
    queue("file", "exists");
    queue("answer", "Yes");
    ASSERT_TRUE(GetSaveFileNameA(&s));
    EXPECT_EQ(std::string(out), dir.string() + "\\exists.txt");

    // A name longer than the buffer fails with the size needed.
    char small[8] = "";
    OPENFILENAMEA t = ofn(small, sizeof small, 0);
    queue("file", "a_long_name.txt");
    EXPECT_FALSE(GetSaveFileNameA(&t));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // A zeroed struct has lStructSize 0 and is refused before any dialog is shown.
    OPENFILENAMEA bad{};
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogTest, FolderBrowserRunsItsCallback)
{
    char name[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.pszDisplayName = name;
    bi.lpszTitle = "Pick";
    bi.lpfn = folder_callback;
    bi.lParam = reinterpret_cast<LPARAM>("C:\\start");
    g_callbacks = 0;
    // Even a cancelled browse runs the callback once, and the selection it makes from lParam is
    // recorded as an event.
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);  // cancelled
    EXPECT_EQ(g_callbacks, 1);                     // BFFM_INITIALIZED
    EXPECT_TRUE(has_event("folder selected: C:\\start"));
    queue("folder", "C:\\data\\photos");
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    ASSERT_NE(item, nullptr);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListA(item, path));
    EXPECT_STREQ(path, "C:\\data\\photos");
    // pszDisplayName receives only the last part of the chosen path.
    EXPECT_STREQ(name, "photos");
    IMalloc* m = nullptr;
    ASSERT_EQ(SHGetMalloc(&m), S_OK);
    // The item list is freed with the shell allocator; after that, the path lookup refuses it.
    m->Free(item);
    EXPECT_FALSE(SHGetPathFromIDListA(item, path));  // a freed item is refused
    queue("folder", "C:\\bad");
    // Selecting "C:\bad" fires BFFM_SELCHANGED, the callback disables OK, so the browse cannot end
    // with a choice.
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);  // OK was disabled by the callback
    EXPECT_EQ(zev_window_count(), 0);
}

TEST_F(CommonDialogTest, ColourChooser)
{
    CMFCColorDialog d(RGB(1, 2, 3));
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    // A cancelled chooser keeps the colour it was built with.
    EXPECT_EQ(d.GetColor(), RGB(1, 2, 3));
    queue_value("color", "", RGB(200, 100, 50));
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.GetColor(), RGB(200, 100, 50));
}

TEST_F(CommonDialogTest, ADialogPaintsIntoAPngOfItsSize)
{
    zev_dialog_template t = small_dialog("Picture");
    HWND h = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    RECT wr, ok;
    GetWindowRect(h, &wr);
    GetWindowRect(GetDlgItem(h, IDOK), &ok);
    // Setting ZEV_KEEP_SNAPSHOT writes the image to that path so it can be kept; otherwise it goes
    // into the temp folder.
    std::string png = getenv("ZEV_KEEP_SNAPSHOT") ? std::string(getenv("ZEV_KEEP_SNAPSHOT")) : (dir / "dialog.png").string();
    ASSERT_TRUE(zev_ui_snapshot(h, png.c_str()));
    HBITMAP b = zev_png_load(png.c_str());
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    // The image covers the whole window rectangle, caption and frame included.
    EXPECT_EQ(bm.bmWidth, wr.right - wr.left);
    EXPECT_EQ(bm.bmHeight, wr.bottom - wr.top);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    // The caption bar, the dialog's face, and the white inside of the edit.
    EXPECT_EQ(GetPixel(dc, bm.bmWidth - 10, 10), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(GetPixel(dc, bm.bmWidth - 10, bm.bmHeight / 2), GetSysColor(COLOR_BTNFACE));
    RECT er;
    GetWindowRect(GetDlgItem(h, 100), &er);
    // Screen coordinates become bitmap ones by subtracting the window origin; this samples 4
    // pixels inside the top-right corner of control 100.
    EXPECT_EQ(GetPixel(dc, er.right - wr.left - 4, er.top - wr.top + 4), GetSysColor(COLOR_WINDOW));
    // The default button's frame is dark.
    EXPECT_EQ(GetPixel(dc, ok.left - wr.left, ok.top - wr.top + 5), GetSysColor(COLOR_WINDOWFRAME));
    // The old bitmap is put back before the DC and the bitmap are deleted, because GDI will not
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    // The dump lists each control with its rectangle and value.
    std::string dump = zev_ui_dump(h);
    EXPECT_NE(dump.find("101 Button"), std::string::npos);
    EXPECT_NE(dump.find("\"&Check\" = 0"), std::string::npos);
}
