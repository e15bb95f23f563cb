// Benchmarks of the headless window system: making and destroying a dialog of twenty
// controls, a command through a message map, a modal run driven by the queue, and painting a
// dialog into a bitmap.
#include <benchmark/benchmark.h>

#include "platform/ui/afxcmn.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"

namespace {

// Five rows of four controls: a label 100+i, an edit box 200+i, a check box 300+i and a drop-down
// list 400+i, in rows 40 apart at y = 5, 45, 85, 125 and 165.
zev_dialog_template twenty_controls()
{
    zev_dialog_template t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 300, 220, "Bench");
    for (int i = 0; i < 5; ++i) {
        short y = short(5 + i * 40);
        t.add_item(ZEV_DLG_STATIC, "Label", WORD(100 + i), 5, y, 60, 10, WS_VISIBLE);
        t.add_item(ZEV_DLG_EDIT, "text", WORD(200 + i), 70, y, 100, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER);
        t.add_item(ZEV_DLG_BUTTON, "Check", WORD(300 + i), 180, y, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
        t.add_item(ZEV_DLG_COMBOBOX, "", WORD(400 + i), 5, short(y + 15), 100, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST);
    }
    return t;
}

// Only id 300, the first check box, is mapped, so only its clicks are counted.
class Counter : public CDialog {
public:
    int clicks = 0;
    void on_click() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Counter, CDialog)
    ON_BN_CLICKED(300, &Counter::on_click)
END_MESSAGE_MAP()

void BM_CreateDestroyDialog(benchmark::State& state)
{
    zev_dialog_template t = twenty_controls();
    for (auto _ : state) {
        // The template is built once; each iteration creates the whole window tree from it and
        // then destroys it.
        HWND h = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
        DestroyWindow(h);
    }
}
BENCHMARK(BM_CreateDestroyDialog);

void BM_CommandThroughMessageMap(benchmark::State& state)
{
    zev_dialog_template t = twenty_controls();
    Counter d;
    d.CreateIndirect(t.get());
    HWND button = GetDlgItem(d.m_hWnd, 300);
    // SendMessage hands the command straight to the dialog, with the button's handle as lParam, as
    // a click notification carries it.
    for (auto _ : state) SendMessageA(d.m_hWnd, WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    benchmark::DoNotOptimize(d.clicks);
    d.DestroyWindow();
}
BENCHMARK(BM_CommandThroughMessageMap);

void BM_DrivenModalRun(benchmark::State& state)
{
    zev_dialog_template t = twenty_controls();
    for (auto _ : state) {
        // The queue is cleared and refilled each iteration: text into edit 200, then a click on
        // check box 300, both addressed by id.
        zev_ui_clear();
        zev_ui_action a;
        a.kind = "set_text";
        a.target = "200";
        a.text = "typed";
        zev_ui_queue(a);
        a.kind = "click";
        a.target = "300";
        zev_ui_queue(a);
        Counter d;
        d.InitModalIndirect(t.get());
        // d is made anew in each iteration, so its construction and the modal run are both timed.
        benchmark::DoNotOptimize(d.DoModal());
    }
}
BENCHMARK(BM_DrivenModalRun);

void BM_PaintDialog(benchmark::State& state)
{
    zev_dialog_template t = twenty_controls();
    HWND h = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
    // Each bitmap is deleted inside the loop, so none pile up across iterations.
    for (auto _ : state) DeleteObject(zev_ui_paint_to_bitmap(h));
    DestroyWindow(h);
}
BENCHMARK(BM_PaintDialog);

}  // namespace

BENCHMARK_MAIN();
