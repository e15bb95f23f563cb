# The extension as Ruby sees it: the class, its 135 methods and their argument counts, the four
# initialisers.
require 'support/zev_test_helper'

class TestExtension < Minitest::Test
  SHARED = {
    dll_call_do_trace: 2, dll_call_do_error: 2, dll_call_is_debug: 0, dll_call_init: 5,
    dll_call_set_sketchup_window: 1, dll_call_set_sketchup_window_from_hwnd: 1, dll_call_set_unit: 1,
    dll_call_set_application_folder: 2, dll_call_set_sketchup_focus: 0, dll_call_get_exe_folder: 0,
    dll_call_get_module_version: 1, dll_call_get_application_string: 1, dll_call_getini: 4, dll_call_putini: 4,
    dll_call_dump_calls: 0, dll_call_execute_command: 4, dll_call_check_file_for_write: 4,
    dll_call_load_default_settings: 0, dll_call_sleep_dialog: 3, dll_call_load_support_dlg: 1,
    dll_call_load_toolbar_dlg: 1, dll_call_load_dialog: 1, dll_call_load_dialog_special: 3,
    dll_call_enable_control: 3, dll_call_set_item_text: 3, dll_call_set_dialog_title: 2, dll_call_is_dialog_up: 1,
    dll_call_dialog_do_getvals: 1, dll_call_unload_dialog: 1, dll_call_get_current_dialog: 0, dll_call_do_tab: 3,
    dll_call_get_current_tab_name: 2, dll_call_get_keystate: 1, dll_call_set_progress: 6, dll_call_update_dialog: 1,
    dll_call_update_options_dialog: 1, dll_call_is_option_dialog_up: 0, dll_call_close_options_dialog: 0,
    dll_call_get_image_data: 2, dll_call_adjust_illumination: 2, dll_call_merge_alpha_image: 3,
    dll_call_trim_alpha: 2, dll_call_make_alpha: 4, dll_call_make_alpha2: 5, dll_call_make_tileable: 3,
    dll_call_load_image: 4, dll_call_make_bump_map: 2, dll_call_get_skp_thumbnail: 4, dll_call_get_image_size: 2,
    dll_call_trim_image: 2, dll_call_get_global_save_type: 1, dll_call_get_global_String: 1,
    dll_call_get_global_int: 1, dll_call_get_global_bool: 1, dll_call_get_global_double: 1,
    dll_call_get_global_COLORREF: 1, dll_call_set_global_String: 2, dll_call_set_global_int: 2,
    dll_call_set_global_bool: 2, dll_call_set_global_double: 2, dll_call_set_global_COLORREF: 2,
    dll_call_preset_global_String: 4, dll_call_preset_global_int: 4, dll_call_preset_global_bool: 4,
    dll_call_preset_global_COLORREF: 4, dll_call_preset_global_double: 4, dll_call_get_globals: 2,
    dll_call_reset_globals: 0, dll_call_set_global_value: 2, dll_call_get_global_keyword: 1,
    dll_call_get_global_display_string: 1, dll_call_is_name_for_traces: 1, dll_call_get_user_folder: 0,
    dll_call_get_my_documents_folder: 0, dll_call_get_project_folder: 0, dll_call_get_report_folder: 0,
    dll_call_get_user_app_data_folder: 0, dll_call_get_zev_app_data_folder: 0, dll_call_get_install_folder: 0,
    dll_call_get_zev_user_folder: 0, dll_call_get_program_files: 0, dll_call_get_install_target_dir: 2,
    dll_call_launch_file_dialog: 3, dll_call_show_text_box: 2, dll_call_to_csv: 2, dll_call_from_csv: 2,
    dll_call_load_language_handler: 1, dll_call_save_language_handler_strings: 1, dll_call_translate: 1,
    dll_call_encrypt: 1, dll_call_format_currency: 1, dll_call_format_value: 2, dll_call_scan_currency: 1,
    dll_call_browse_file: 4, dll_call_browse_for_folder: 2, dll_call_get_uuid: 0, dll_call_escape_bad_chars: 1,
    dll_call_unescape_bad_chars: 1, dll_call_create_folder_from_zip_file: 2, dll_call_create_zip_file_from_folder: 2,
    dll_call_start_memory_check: 0, dll_call_end_memory_check: 0
  }.freeze
  OWN = {
    dll_call_select_component: 0, dll_call_display_component: 0, dll_call_redisplay_selection: 0,
    dll_call_reload_selection: 0, dll_call_set_in_adjacent_place_command: 1, dll_call_add_edge: 6,
    dll_call_add_face: 1, dll_call_send_transform: 2, dll_call_add_vertex_full: 6, dll_call_start_new_face: 1,
    dll_call_start_new_mesh: 0, dll_call_get_aim_parameters: 2, dll_call_define_shortcuts: 0, dll_call_rtf_to_png: 3,
    dll_call_edit_sign: 2, dll_call_plot_to_pdf: 0, dll_call_add_alpha: 5, dll_call_merge_shadows: 3,
    dll_call_merge_images: 4, dll_call_merge_edges: 5, dll_call_combine_images: 4, dll_call_trim_image2: 3,
    dll_call_test_image: 3, dll_call_get_cursor_color: 0, dll_call_get_cursor_position: 2,
    dll_call_get_dialog_size: 2, dll_call_get_up_and_in_vectors: 5, dll_call_store_chunks_in_sketchup: 1,
    dll_call_get_chunks_from_sketchup: 1, dll_call_select_material: 0, dll_call_set_model_material: 2,
    dll_call_get_bezier_curves: 2, dll_call_get_bezier_pts: 3
  }.freeze

  def test_class_and_every_method_with_its_argument_count
    assert_equal Object, ZEV_VosTools.superclass
    methods = ZEV_VosTools.instance_methods(false).sort
    expected = SHARED.merge(OWN)
    assert_equal 135, expected.size
    assert_equal expected.keys.sort, methods
    expected.each { |name, argc| assert_equal argc, ZEV_VosTools.instance_method(name).arity, name }
  end

  def test_each_initialiser_gives_the_same_class
    before = ZEV_VosTools
    %w[ZEV_VosTools_22_2015_debug ZEV_VosTools_22_2015_x64 ZEV_VosTools_22_2015_x64_debug].each do |name|
      assert require(name), name
      assert_same before, ZEV_VosTools
      assert_equal 135, ZEV_VosTools.instance_methods(false).size
    end
    assert ZEV_VosTools.new.dll_call_init('', '', 'VosTools', 0, '17')
  end

  def test_small_methods_of_start_up
    z = ZEV_VosTools.new
    assert_equal false, z.dll_call_is_debug
    assert_nil z.dll_call_start_memory_check
    assert_nil z.dll_call_end_memory_check
  end

  def test_wrong_number_of_arguments_is_rubys_own_error
    assert_raises(ArgumentError) { ZEV_VosTools.new.dll_call_init('only one') }
  end
end

class TestInitialiserAlone < Minitest::Test
  # A host that loads only one of the other names gets the whole extension.
  def test_another_name_loaded_first
    stand_in = File.expand_path('support/sketchup.rb', __dir__)
    script = "require #{stand_in.dump}; require 'ZEV_VosTools_22_2015_x64'; " \
             "print ZEV_VosTools.instance_methods(false).size, ' ', ZEV_VosTools.new.dll_call_is_debug"
    out = IO.popen([RbConfig.ruby, *$LOAD_PATH.grep(/ruby\z/).flat_map { |d| ['-I', d] }, '-e', script], &:read)
    assert_equal '135 false', out
  end
end
