// The text box (a long text in a resizable modal window with find and copy, remembering its
// placement) and the input box (one line of text asked at the mouse cursor).
#pragma once

#include "platform/ui/afxcmn.h"
#include "platform/ui/afxwin.h"
#include "zev/imaging/zev_fast_image.h"

constexpr UINT IDD_ZEV_TEXT_BOX = 12100;
constexpr UINT IDB_ZEV_TEXT_BOX_FIND = 12035;
constexpr UINT IDB_ZEV_TEXT_BOX_COPY = 12036;
constexpr int IDC_ZEV_TEXT_BOX_TEXT = 45091;
constexpr int IDC_ZEV_TEXT_BOX_FIND_TEXT = 45090;
constexpr int IDC_ZEV_TEXT_BOX_FIND = 45064;
constexpr int IDC_ZEV_TEXT_BOX_COPY = 15787;

constexpr UINT IDD_ZEV_INPUT_BOX = 4041;
constexpr int IDC_ZEV_INPUT_BOX_PROMPT = 8011;
constexpr int IDC_ZEV_INPUT_BOX_TEXT = 5605;

// Registers the two dialog templates and the find and copy button pictures.
void zev_register_text_box_resources();

class cl_text_box : public CDialog {
public:
    // Shows the text modally before it returns. Lone "\n" line ends become "\r\n" (a text with
    // any "\r\n" is shown as it is); an empty title becomes the text's first line.
    cl_text_box(CWnd* parent, CString text, CString title);
    ~cl_text_box() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    void OnFind();
    void OnCopy();
    void on_text_change() {}

    void layout_controls();
    void restore_placement();
    void save_placement();

    int m_result = 0;
    BYTE m_initialised = 0;
    cl_fast_image m_find_image;
    cl_fast_image m_copy_image;
    CString m_title;
    CString m_text;
    CEdit m_text_control;
    CString m_find_text;

    DECLARE_MESSAGE_MAP()
};

class cl_input_box : public CDialog {
public:
    explicit cl_input_box(CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CString m_title;
    CString m_prompt;
    CString m_text;
};

// Loads the bitmap resource as a DIB section into the image, its pixels of exactly
// (192, 192, 192) in the button face colour; false (the image empty) when it cannot be loaded.
bool load_button_bitmap(cl_fast_image& image, UINT id);
