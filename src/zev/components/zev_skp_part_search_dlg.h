// cl_skp_part_search_dlg: the modal part search of the component library: parts whose number or
// description holds the search text, the chosen one's thumbnail, and the choice handed back in
// i_part_search_index (an index into the library data's results).
#pragma once

#include "platform/cstring.h"
#include "platform/ui/afxwin.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev_component_library.h"

class cl_skp_part_search_dlg : public CDialog {
public:
    explicit cl_skp_part_search_dlg(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    HICON m_icon = nullptr;  // the library's window icon
    CString m_thumbnail_file;
    cl_ext_image m_thumbnail;
    CString m_status;
    CString m_pattern;
    int m_search_type = PART_SEARCH_NUMBERS;
    cl_component_libtree_data* m_data = nullptr;
    int m_selected = -1;

protected:
    void OnSearch();
    void OnSelectionChanged();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    void update_preview();

    DECLARE_MESSAGE_MAP()
};
