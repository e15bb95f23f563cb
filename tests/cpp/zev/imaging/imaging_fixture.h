// The environment of the imaging tests: traces switched on and kept, a temporary root for the
// application folder and the user's folders, and small picture helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_test_util.h"
#include "image/raster_image.h"
#include "platform/debug.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "test_support.h"
#include "zev/base/zev_trace.h"
#include "zev/zev_test_support.h"

class ImagingTest : public ::testing::Test {
protected:
    ImagingTest() : temp("imaging") {}
    void SetUp() override
    {
        zev_test_trace_everything();
        zev_test_application("test", "C:\\app");
        get_global_variable_array().delete_all();
    }
    void TearDown() override
    {
        get_global_variable_array().delete_all();
        g_tracing_on = false;
    }
    static int count_traced(const std::string& text)
    {
        int n = 0;
        for (const std::string& l : zev_debug_output_lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    static bool traced(const std::string& text) { return count_traced(text) > 0; }
    static std::string debug_text()
    {
        std::string all;
        for (const std::string& l : zev_debug_output_lines()) all += l + "\n";
        return all;
    }

    // Writes a 24-bit picture filled with one colour (COLORREF), in the type of the extension.
    static void write_picture(const std::string& path, int w, int h, COLORREF colour, DWORD type = RIMG_FORMAT_PNG)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        CRasterImage img(DWORD(w), DWORD(h), 24, type);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, colour);
        ASSERT_TRUE(img.Save(path.c_str(), type)) << path;
    }
    // A picture's encoded bytes.
    static std::string picture_bytes(int w, int h, COLORREF colour, DWORD type = RIMG_FORMAT_PNG)
    {
        std::string path = imgtest::scratch("bytes_picture");
        write_picture(path, w, h, colour, type);
        return zev_test_read_file(path);
    }

    zev_temp_root temp;
};
