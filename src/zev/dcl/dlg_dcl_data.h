// The control record: every attribute a dialog file can set on a control, a prototype or a
// dialog, with its default; the value-table entry.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// Kinds of the record's fields.
enum dcl_field_kind { DCL_FIELD_NONE = 0, DCL_FIELD_TEXT, DCL_FIELD_INT, DCL_FIELD_DOUBLE, DCL_FIELD_FLAG, DCL_FIELD_RECT };

// Field numbers of the three attributes that live in the item itself, outside the record.
constexpr int DCL_ITEM_FIELD_MODELESS = 201;
// Numbers 201 to 203 lie beyond the record's 1 to 198, so field_address gives DCL_FIELD_NONE for
// them. dcl_set_int handles them before it consults the record, while dcl_set_double and
// dcl_set_string ignore them.
constexpr int DCL_ITEM_FIELD_ALWAYS_ON_TOP = 202;
constexpr int DCL_ITEM_FIELD_MINIMIZABLE = 203;

// The defaults of moveable_x and moveable_y for records made from now on: a dialog file's last
// value for each within one load; a load starts them at 0.0.
extern double g_dcl_moveable_x_default;
// A record keeps the value it read at construction. If a dialog sets moveable_y to 0.5, only
// records made after that start at 0.5, and earlier ones keep the old default.
extern double g_dcl_moveable_y_default;

// X(number, kind, member, default): the record's fields in their order. Fields no keyword sets
// (runtime_*) belong to the layout and the dialog runtime.
#define DCL_DATA_FIELDS(X) \
    X(1, TEXT, label, {}) \
    X(2, TEXT, text_just, {}) \
    X(3, DOUBLE, combo_height, 0.0) \
    X(4, RECT, runtime_rect_1, {}) \
    X(5, RECT, runtime_rect_2, {}) \
    X(6, INT, imargx, 0) \
    X(7, INT, imargy, 0) \
    X(8, INT, margx, 0) \
    X(9, INT, margy, 0) \
    X(10, INT, runtime_int_3, 0) \
    X(11, INT, runtime_int_4, 0) \
    X(12, TEXT, runtime_text_5, {}) \
    X(13, TEXT, align, {}) \
    X(14, TEXT, class_name, {}) \
    X(15, TEXT, dlg_type, {}) \
    X(16, TEXT, pane_dialog_global, {}) \
    X(17, INT, runtime_int_6, -1) \
    X(18, INT, runtime_int_7, -1) \
    X(19, TEXT, global_variable, {}) \
    X(20, TEXT, profile, {}) \
    X(21, TEXT, database_global, {}) \
    X(22, TEXT, option_global, {}) \
    X(23, TEXT, option_non_database_global, {}) \
    X(24, TEXT, face_name, {}) \
    X(25, TEXT, finish_label, {}) \
    X(26, TEXT, group_alignment, {}) \
    X(27, TEXT, sid, {}) \
    X(28, TEXT, increment_type, {}) \
    X(29, TEXT, prefix, {}) \
    X(30, TEXT, rgb_link, {}) \
    X(31, TEXT, spec_fmt, {}) \
    X(32, TEXT, tabs, {}) \
    X(33, TEXT, runtime_text_8, {}) \
    X(34, TEXT, text_scl, {}) \
    X(35, TEXT, value, {}) \
    X(36, TEXT, format, {}) \
    X(37, TEXT, image_name, {}) \
    X(38, TEXT, cmenu_name, {}) \
    X(39, TEXT, help_additional, {}) \
    X(40, TEXT, help_image, {}) \
    X(41, TEXT, help_image_alignment, {}) \
    X(42, INT, help_image_width, 0) \
    X(43, INT, help_image_default_width, 0) \
    X(44, TEXT, help_index, {}) \
    X(45, TEXT, help_label, {}) \
    X(46, INT, help_move_left, 0) \
    X(47, INT, help_next, 0) \
    X(48, TEXT, help_id, {}) \
    X(49, TEXT, help_text, {}) \
    X(50, TEXT, help_tip, {}) \
    X(51, INT, help_toolbar_position, -1) \
    X(52, TEXT, help_key, {}) \
    X(53, DOUBLE, rounding, 0.0) \
    X(54, TEXT, list_box_values, {}) \
    X(55, TEXT, sub_dialog_control, {}) \
    X(56, INT, sub_dialog_scroll, 0) \
    X(57, INT, show_alpha, 0) \
    X(58, INT, set_focus, 0) \
    X(59, TEXT, skip_if_not_global, {}) \
    X(60, TEXT, skip_if_not_global2, {}) \
    X(61, TEXT, skip_if_not_global3, {}) \
    X(62, TEXT, skip_if_not_global4, {}) \
    X(63, TEXT, skip_if_not_global5, {}) \
    X(64, TEXT, skip_if_global, {}) \
    X(65, TEXT, skip_if_global2, {}) \
    X(66, TEXT, skip_if_global3, {}) \
    X(67, TEXT, skip_if_global4, {}) \
    X(68, TEXT, skip_if_global5, {}) \
    X(69, TEXT, include_if_global, {}) \
    X(70, TEXT, include_if_not_global, {}) \
    X(71, TEXT, disable_if_global, {}) \
    X(72, TEXT, disable_if_global2, {}) \
    X(73, TEXT, disable_if_global3, {}) \
    X(74, TEXT, disable_if_not_global, {}) \
    X(75, TEXT, disable_if_not_global2, {}) \
    X(76, TEXT, disable_if_not_global3, {}) \
    X(77, TEXT, disable_if_radio0, {}) \
    X(78, TEXT, disable_if_radio1, {}) \
    X(79, INT, skip_if_debug, 0) \
    X(80, INT, skip_if_not_debug, 0) \
    X(81, INT, runtime_int_9, 0) \
    X(82, INT, runtime_int_10, 0) \
    X(83, DOUBLE, sizeable_x, 0.0) \
    X(84, DOUBLE, sizeable_y, 0.0) \
    X(85, DOUBLE, moveable_x, g_dcl_moveable_x_default) \
    X(86, DOUBLE, moveable_y, g_dcl_moveable_y_default) \
    X(87, TEXT, text_background, {}) \
    X(88, TEXT, text_color, {}) \
    X(89, TEXT, tool_tip, {}) \
    X(90, TEXT, runtime_text_11, {}) \
    X(91, TEXT, runtime_text_12, {}) \
    X(92, TEXT, value_table_filter, {}) \
    X(93, TEXT, window, {}) \
    X(94, DOUBLE, aspect, 0.0) \
    X(95, INT, do_hide, 0) \
    X(96, DOUBLE, bmp_width, 0.0) \
    X(97, DOUBLE, characters, 0.0) \
    X(98, DOUBLE, height, 0.0) \
    X(99, DOUBLE, increment, 0.0) \
    X(100, DOUBLE, increment2, 0.0) \
    X(101, DOUBLE, increment3, 0.0) \
    X(102, DOUBLE, increment4, 0.0) \
    X(103, DOUBLE, max_value, 99999999.0) \
    X(104, DOUBLE, min_value, -99999999.0) \
    X(105, DOUBLE, width, 0.0) \
    X(106, INT, runtime_int_13, 0) \
    X(107, INT, runtime_int_14, 0) \
    X(108, INT, auto_select, 0) \
    X(109, INT, autogrid, 0) \
    X(110, INT, begin_value, 0) \
    X(111, INT, black_frame, 0) \
    X(112, INT, runtime_int_15, 0) \
    X(113, INT, runtime_int_16, 0) \
    X(114, INT, is_cancel, 0) \
    X(115, INT, runtime_int_17, 0) \
    X(116, INT, colsel, 0) \
    X(117, INT, compact_path, 0) \
    X(118, INT, decimal_places, -1) \
    X(119, INT, distort, 0) \
    X(120, INT, do_search, 0) \
    X(121, INT, edit, 0) \
    X(122, INT, edit_max, 0) \
    X(123, INT, runtime_int_18, 0) \
    X(124, INT, is_enabled, 1) \
    X(125, INT, runtime_int_19, 0) \
    X(126, INT, fixed_location, 0) \
    X(127, INT, flyout, 0) \
    X(128, INT, font_size, 0) \
    X(129, INT, runtime_int_20, 0) \
    X(130, INT, getvals, 0) \
    X(131, INT, has_subs, 0) \
    X(132, INT, ignoremods, 0) \
    X(133, INT, runtime_int_21, 0) \
    X(134, INT, runtime_int_22, 0) \
    X(135, INT, is_default, 0) \
    X(136, INT, runtime_int_23, 0) \
    X(137, INT, runtime_int_24, 0) \
    X(138, INT, runtime_int_25, 0) \
    X(139, INT, runtime_int_26, 0) \
    X(140, INT, main_dialog, 0) \
    X(141, INT, status_dialog, 0) \
    X(142, INT, sizeable_dialog, 0) \
    X(143, INT, runtime_int_27, 0) \
    X(144, INT, multi_line, 0) \
    X(145, INT, multiple_select, 0) \
    X(146, INT, no_commas, 0) \
    X(147, INT, nozero, 0) \
    X(148, INT, nocheck_val, 0) \
    X(149, INT, nocolor_swap, 0) \
    X(150, INT, nodocumentation, 0) \
    X(151, INT, noexec, 0) \
    X(152, INT, noframe, 0) \
    X(153, INT, nogroup, 0) \
    X(154, INT, nohelp, 0) \
    X(155, INT, runtime_int_28, 0) \
    X(156, INT, nonumber, 0) \
    X(157, INT, norelief, 0) \
    X(158, INT, nosizex, 0) \
    X(159, INT, nosizey, 0) \
    X(160, INT, nosort, 0) \
    X(161, INT, nowrap, 0) \
    X(162, INT, numval, 0) \
    X(163, INT, orgx, 0) \
    X(164, INT, orgy, 0) \
    X(165, INT, runtime_int_29, 0) \
    X(166, INT, owner_draw, 0) \
    X(167, INT, palette, 0) \
    X(168, INT, parent_focus, 0) \
    X(169, INT, password, 0) \
    X(170, INT, runtime_int_30, 0) \
    X(171, INT, properties_dialog, 0) \
    X(172, INT, runtime_int_31, 0) \
    X(173, INT, read_only, 0) \
    X(174, INT, retire, 0) \
    X(175, INT, reverse_image, 0) \
    X(176, INT, sliders, 2) \
    X(177, DOUBLE, slider_bar_width, 0.0) \
    X(178, INT, slider_bar_split_pos, 0) \
    X(179, DOUBLE, slider_bar_split_value, 0.0) \
    X(180, DOUBLE, slider_bar_max_value, 0.0) \
    X(181, DOUBLE, stretch, 0.0) \
    X(182, INT, runtime_int_32, 0) \
    X(183, INT, tab_stop, 0) \
    X(184, INT, tackable, 0) \
    X(185, INT, tackexec, 0) \
    X(186, INT, text_rot, 0) \
    X(187, INT, runtime_int_33, 0) \
    X(188, INT, thumbnail_width, 60) \
    X(189, INT, thumbnail_height, 60) \
    X(190, INT, tics, 10) \
    X(191, FLAG, use_value_box, 1) \
    X(192, FLAG, slider_on_left, 0) \
    X(193, INT, use_database_globals, 0) \
    X(194, INT, use_option_globals, 0) \
    X(195, DOUBLE, control_pane_width, 0.0) \
    X(196, INT, image_pixels_x, 0) \
    X(197, INT, image_pixels_y, 0) \
    X(198, INT, label_position, 0) \

// The members, the constructor's defaults and field_address's switch are all generated from
// DCL_DATA_FIELDS, so one X entry adds a field everywhere. Each number must be unique, because a
// repeated number would make duplicate case labels, which do not compile.
class cl_dcl_data {
public:
    // Reads g_dcl_moveable_x_default and g_dcl_moveable_y_default at this moment, so the order of
    // construction against dcl_set_double matters.
    cl_dcl_data();
    // Virtual, so a record can be deleted through a base pointer.
    virtual ~cl_dcl_data();
    // Copies every field, sid and label included. dlg_copy_prototype relies on the assignment
    // operator to give an included item the prototype's whole record.
    cl_dcl_data(const cl_dcl_data& other) = default;
    cl_dcl_data& operator=(const cl_dcl_data& other) = default;

    // The address and kind of a field by its number (1 to 198); null and DCL_FIELD_NONE for
    // any other number.
    void* field_address(int number, dcl_field_kind* kind);

// Each kind maps to one member type, and field_address casts its result to the same type, so the
// two must stay in step.
#define DCL_DECLARE_TEXT(name) CString name;
#define DCL_DECLARE_INT(name) int name;
#define DCL_DECLARE_DOUBLE(name) double name;
// A FLAG field is a single byte, and dcl_set_int stores only the low 8 bits of the value it is
// given.
#define DCL_DECLARE_FLAG(name) BYTE name;
// The listed default {} is not used for RECT fields, because the constructor zeroes them instead.
#define DCL_DECLARE_RECT(name) RECT name;
#define DCL_DECLARE(number, kind, name, def) DCL_DECLARE_##kind(name)
    // Expands to one member per list entry, in list order.
    DCL_DATA_FIELDS(DCL_DECLARE)
#undef DCL_DECLARE
#undef DCL_DECLARE_TEXT
#undef DCL_DECLARE_INT
#undef DCL_DECLARE_DOUBLE
#undef DCL_DECLARE_FLAG
#undef DCL_DECLARE_RECT
};

// One entry of a control's value table.
class cl_dcl_value {
public:
    // dcl_add_value sets only text, value, has_filter and filter. text2 to text6 stay empty there.
    CString text;
    CString text2;
    CString text3;
    CString text4;
    CString text5;
    CString text6;
    int value = 0;
    // Not set by dcl_add_value, so it stays 0 for entries read from a file.
    int value2 = 0;
    // Passed through unchanged from the parser's value entry.
    int has_filter = 0;
    int filter = 0;
};
