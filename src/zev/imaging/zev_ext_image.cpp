// The module's general image object: file types by extension and saving by name.
#include "zev_ext_image.h"

#include "zev/base/zev_std_files.h"

int cl_ext_image::find_type(const CString& extension)
{
    static const struct {
        const char* extension;
        int type;
    } types[] = {{"bmp", 1}, {"gif", 2}, {"jpg", 3},  {"jpeg", 3}, {"png", 4},  {"ico", 5},
                 {"tif", 6}, {"tiff", 6}, {"tga", 7}, {"pcx", 8},  {"wbmp", 9}, {"wmf", 10},
                 {"jp2", 11}, {"jpc", 12}, {"pgx", 13}, {"pnm", 14}, {"ras", 15}};
    for (const auto& t : types)
        if (extension.CompareNoCase(t.extension) == 0) return t.type;
    return 0;
}

bool cl_ext_image::save_typed(const char* file, int type)
{
    if (type == 0) type = find_type(get_file_extension(file));
    if (type == 0) return false;
    return Save(file, DWORD(type));
}
