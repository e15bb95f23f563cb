// The environment of the material library tests: traces kept, errors recorded, a temporary root
// whose application-data folders lie inside it, and the makers of small library folders and
// ".skm" files (stored zip archives written here, so every byte is known).
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "zev/app/zev_application_data.h"
#include "test_support.h"
#include "zev/base/zev_globals.h"
#include "zev/zev_test_support.h"

namespace fs = std::filesystem;

// A zip archive of stored members.
inline std::string make_stored_zip(const std::vector<std::pair<std::string, std::string>>& members)
{
    // u16 appends a value low byte first, and u32 appends it as two u16 halves, low half first,
    // which is the little-endian layout zip uses.
    auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    std::string out, central;
    for (const auto& [name, data] : members) {
        // zlib's crc32 over the member's bytes; the same value goes into both the local and the
        // central record.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        // This is where the member's local header starts, recorded so its central record can point
        // back to it.
        uint32_t offset = uint32_t(out.size());
        auto header = [&](std::string& s, bool central_record) {
            // The local header (0x04034b50) and the central record (0x02014b50) share most of
            // their fields. The central record also carries a "version made by" field first, and
            // after the name lengths it adds comment length, disk, attributes and the local
            // offset.
            u32(s, central_record ? 0x02014b50 : 0x04034b50);
            if (central_record) u16(s, 20);
            // Version needed 20, flags 0 and compression method 0 (stored), then time and date.
            // Because nothing is compressed, the compressed and uncompressed sizes below are both
            // data.size().
            u16(s, 20), u16(s, 0), u16(s, 0), u16(s, 0), u16(s, 0x21);
            u32(s, crc), u32(s, uint32_t(data.size())), u32(s, uint32_t(data.size()));
            u16(s, unsigned(name.size())), u16(s, 0);
            if (central_record) u16(s, 0), u16(s, 0), u16(s, 0), u32(s, 0), u32(s, offset);
            s += name;
        };
        header(out, false);
        out += data;
        // Local header and data go straight into out. The central records collect separately and
        // are appended only after every member.
        header(central, true);
    }
    uint32_t central_offset = uint32_t(out.size());
    out += central;
    // The end-of-central-directory record holds disk numbers 0, the entry count twice (this disk
    // and total), the central directory's size and offset, and an empty comment.
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0);
    u16(out, unsigned(members.size())), u16(out, unsigned(members.size()));
    u32(out, uint32_t(central.size())), u32(out, central_offset), u16(out, 0);
    return out;
}

// The "document.xml" of a material with its colour, transparency and texture values.
inline std::string skm_document(int red, int green, int blue, const std::string& name, const std::string& extra = "")
{
    // The name is written into the attribute as given, and extra is added as raw attribute text
    // before the closing "/>".
    return "<?xml version=\"1.0\"?>\n<mat:material type=\"0\" name=\"" + name + "\" colorRed=\"" +
           std::to_string(red) + "\" colorGreen=\"" + std::to_string(green) + "\" colorBlue=\"" +
           std::to_string(blue) + "\" " + extra + "/>\n";
}

class MaterialsTest : public ::testing::Test {
protected:
    MaterialsTest() : temp("materials")
    {
        // The third argument 1 overwrites any existing value, so application-data and temp paths
        // always resolve inside this test's own root.
        setenv("ZEV_APPDATA", (temp.root / "appdata").c_str(), 1);
        setenv("ZEV_COMMON_APPDATA", (temp.root / "common").c_str(), 1);
        setenv("TEMP", (temp.root / "temp").c_str(), 1);
        fs::create_directories(temp.root / "appdata");
        fs::create_directories(temp.root / "common");
        fs::create_directories(temp.root / "temp");
    }
    void SetUp() override
    {
        // The application name "Matlib" is the folder that index_path and component_index_path
        // expect under appdata.
        zev_test_trace_everything();
        zev_test_application("Matlib");
        current_application_data.host_version = "16";
        // Global variables are cleared here and again in TearDown, so settings one test makes
        // never reach the next.
        get_global_variable_array().delete_all();
        zev_test_record_errors();
    }
    void TearDown() override
    {
        get_global_variable_array().delete_all();
        g_tracing_on = false;
    }

    fs::path index_path() const { return temp.root / "appdata" / "Matlib" / "VosR_materials.csv"; }
    fs::path component_index_path() const { return temp.root / "appdata" / "Matlib" / "VosR_components.csv"; }
    // The host's own material folder of a version ("SketchUp 2017").
    fs::path host_materials(int version) const
    {
        // For example, 17 gives common/SketchUp/SketchUp 2017/SketchUp/Materials.
        return temp.root / "common" / "SketchUp" / ("SketchUp 20" + std::to_string(version)) / "SketchUp" / "Materials";
    }
    static void touch(const fs::path& p, const std::string& bytes = "x") { zev_test_write_file(p, bytes); }
    static void set_string(const char* name, const std::string& value)
    {
        get_global_variable_array().set_global_String(name, value.c_str(), 0);
    }
    static int count_traced(const std::string& text)
    {
        int n = 0;
        // Each matching line adds 1 (the bool converts to 0 or 1), so a text traced twice on one
        // line counts once.
        for (const std::string& l : zev_debug_output_lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    static std::string errors()
    {
        std::string all;
        for (const std::string& m : zev_test_error_messages()) all += m + "\n";
        return all;
    }

    // Members are built before the constructor body runs, so temp.root already exists when the
    // environment variables are set.
    zev_temp_root temp;
};
