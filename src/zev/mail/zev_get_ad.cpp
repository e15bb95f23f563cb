// The dialog command that shows the advertisement picture: the web script "get_ad.php" names the
// picture for the running product, which is downloaded and shown in the dialog's image box.
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev_http_download.h"
#include "zev_php.h"

int dc_get_ad(cl_dialog_command* c)
{
    CString sid = c->get_string_parameter(1, "");
    ZNOTE("dc_get_ad: sid: %s", sid.GetString());
    cl_php php("get_ad.php");
    php.add_option("product", current_application_data.name);
    CString address;
    php.call_php(address, PHP_MODE_RESULTS);
    address.Trim();
    if (address.IsEmpty()) {
        ZNOTE("dc_get_ad: no picture address: %s", php.error_text.GetString());
        return 0;
    }
    CString local = get_temporary_directory() + "/get_ad.jpg";
    CString reason;
    // A failed download leaves the box as it was.
    if (!zev_download_url_to_file(address, local, reason)) {
        ZNOTE("dc_get_ad: cannot download the picture: %s", reason.GetString());
        return 0;
    }
    ZNOTE("Image Loaded");
    load_image_from_control(c->dialog, sid, "", local);
    return 0;
}
