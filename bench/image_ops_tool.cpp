// The image operations of the Ruby methods, as a program the side-by-side script can time. Each
// form runs the operation's own code on the files named and exits 0 when it wrote its output.
//
//   image_ops_tool merge_images FOLDER COUNT OUT
//   image_ops_tool combine RULE FIRST SECOND OUT
//   image_ops_tool merge_edges PICTURE EDGES OUT STRENGTH MODE
//   image_ops_tool merge_shadows FOLDER BASE SHADOW EDGES OUT OPACITY [PATTERN]
//   image_ops_tool merge_alpha LOWER UPPER OUT
//   image_ops_tool trim_image2 PICTURE REFERENCE OUT
//   image_ops_tool test_image IN OUT MODE
//   image_ops_tool make_alpha IN OUT TRIM KEY        (KEY as 0xBBGGRR)
//   image_ops_tool make_alpha2 FIRST SECOND OUT TRIM KEY
//   image_ops_tool add_alpha IN OUT KEY TRIM
//   image_ops_tool make_tileable IN OUT MODE
//   image_ops_tool trim_alpha IN OUT
//   image_ops_tool trim_image IN OUT
//   image_ops_tool adjust_illumination IN OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zev/imaging/zev_alpha_images.h"
#include "zev/imaging/zev_alpha_merge.h"
#include "zev/imaging/zev_edge_merging.h"
#include "zev/imaging/zev_illumination.h"
#include "zev/imaging/zev_key_colour_alpha.h"
#include "zev/imaging/zev_pass_merging.h"
#include "zev/imaging/zev_reference_trim.h"
#include "zev/imaging/zev_shadow_merging.h"
#include "zev/imaging/zev_tileable_textures.h"
#include "zev/imaging/zev_trimming.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: image_ops_tool OPERATION ARGUMENTS... (see the source's header)\n");
    return 2;
}

int done(bool ok) { return ok ? 0 : 1; }
int done(zev_image_result r) { return r == zev_image_result::done ? 0 : 1; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string op = argv[1];
    auto a = [&](int i) { return CString(i < argc ? argv[i] : ""); };
    auto n = [&](int i) { return i < argc ? std::strtol(argv[i], nullptr, 0) : 0L; };
    if (op == "merge_images" && argc == 5) return done(merge_images(a(2), int(n(3)), a(4)));
    if (op == "combine" && argc == 6) return done(combine_images(a(2), a(3), a(4), a(5)));
    if (op == "merge_edges" && argc == 7) return done(merge_edges(a(2), a(3), a(4), std::atof(argv[5]), int(n(6))));
    if (op == "merge_shadows" && (argc == 8 || argc == 9)) {
        zev_shadow_options o;
        o.base_image_name = a(3);
        o.shadow_image_name = a(4);
        o.edge_image_name = a(5);
        o.shadow_opacity = int(n(7));
        o.shadow_color = RGB(30, 40, 90);
        o.pattern_scale = 1;
        if (argc == 9) {
            o.use_pattern_image = true;
            o.pattern_image_name1 = a(8);
        }
        return done(merge_shadows(a(2), o, a(6)));
    }
    if (op == "merge_alpha" && argc == 5) return done(merge_alpha_image(a(2), a(3), a(4)));
    if (op == "trim_image2" && argc == 5) return done(trim_image2(a(2), a(3), a(4)));
    if (op == "test_image" && argc == 5) return done(test_image(a(2), a(3), int(n(4))));
    if (op == "make_alpha" && argc == 6) return done(make_alpha(a(2), a(3), n(4) != 0, COLORREF(n(5))));
    if (op == "make_alpha2" && argc == 7) return done(make_alpha2(a(2), a(3), a(4), n(5) != 0, COLORREF(n(6))));
    if (op == "add_alpha" && argc == 6) return done(add_alpha(a(2), a(3), COLORREF(n(4)), false, n(5) != 0));
    if (op == "make_tileable" && argc == 5) return done(make_tileable(a(2), a(3), a(4)));
    if (op == "trim_alpha" && argc == 4) return done(trim_alpha(a(2), a(3)));
    if (op == "trim_image" && argc == 4) return done(trim_image(a(2), a(3)));
    if (op == "adjust_illumination" && argc == 4) return done(adjust_illumination(a(2), a(3)));
    return usage();
}
