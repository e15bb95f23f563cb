# The control kinds of dialog files driven from Ruby as a user would: value boxes with lengths,
# spin buttons and trackbars, read back from their settings in the model's unit after OK, with
# their own classes and values in the dump and their looks in the snapshot.
require 'support/zev_test_helper'
require 'support/png_picture'

# A PNG of solid colour.
def write_test_png(path, width, height, rgb) = File.binwrite(path, PngPicture.rgb_bytes(width, height, rgb))

# The commands of the dialog below: they fill the lists as the pickers do, and note the picks.
$control_calls = []
def rb_fill_styles(dialog, sid)
  [%w[Stone Granite granite.skm], %w[Stone Marble marble.skm], %w[Wood Oak oak.skm]].each do |folder, entry, value|
    ZEV_Bridge.tree_add(dialog, sid, folder, entry, value)
  end
end

def rb_fill_thumbnails(dialog, sid)
  [['Red', [220, 30, 30]], ['Green', [30, 180, 60]], ['Blue', [40, 60, 220]]].each do |name, rgb|
    file = File.join(ZEV_TEST_ROOT, "#{name}.png")
    write_test_png(file, 40, 30, rgb)
    ZEV_Bridge.thumbnail_add(dialog, sid, name, file)
  end
end

def rb_fill_views(dialog, sid)
  [%w[Front 2024-03-01], %w[Garden 2024-03-02], %w[Roof 2024-03-05]].each { |row| ZEV_Bridge.list_add(dialog, sid, row) }
end

def rb_control_picked(*args) = ($control_calls << args)

class TestControls < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = start_dialog_module
  end

  def teardown
    ZEV_Headless.clear
    @z.dll_call_set_unit(0)
  end

  VALUES = <<~DCL
    vode_values : dialog {
        label = "Values %";
        value_box { sid = "height"; label = "Height"; format = "D"; global = "rvode_height"; sliders = 2; }
        value_box { sid = "width"; label = "Width"; format = "P"; global = "rvode_width"; }
        value_box { sid = "count"; label = "Count"; format = "I"; global = "ivode_count"; sliders = 1; increment = 5; }
        slider { sid = "level"; label = "Level"; global = "ivode_level"; }
        value_box { sid = "price"; label = "Price"; format = "C"; global = "rvode_price"; }
        comm_ok;
    }
  DCL

  def test_value_boxes_read_back_in_the_models_unit
    write_dcl('vode', 'vode_values.dcl', VALUES)
    @z.dll_call_set_unit(2) # millimetres
    @z.dll_call_set_global_double('rvode_price', 12.5)
    @z.dll_call_set_global_double('rvode_height', 12.0)
    @z.dll_call_set_global_int('ivode_count', 0)
    @z.dll_call_set_global_int('ivode_level', 0)
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:set_text, 'height', %q(5'6"))
    ZEV_Headless.queue(:set_text, 'width', '1.68m')
    ZEV_Headless.queue(:select, 'count/spin1', 3) # three clicks up
    ZEV_Headless.queue(:select, 'level', 70)      # the trackbar dragged to 70
    ZEV_Headless.queue(:set_text, 'price', '12 apples')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_values')
    assert_equal 66.0, @z.dll_call_get_global_double('rvode_height')
    assert_in_delta 1680 / 25.4, @z.dll_call_get_global_double('rvode_width'), 1e-9
    assert_equal 15, @z.dll_call_get_global_int('ivode_count')
    assert_equal 70, @z.dll_call_get_global_int('ivode_level')
    assert_equal 12.0, @z.dll_call_get_global_double('rvode_price'), 'a text that is no number is read by its leading number'
    before, after = ZEV_Headless.events.grep(/\Adump: /)
    assert_match(/Button .* = cl_value_box 12\n[^\n]*Edit [^\n]* "304.8mm"/, before)
    assert_match(/msctls_updown32/, before)
    assert_match(/msctls_trackbar32 .* = 0 in 0..100/, before)
    assert_match(/Button .* = cl_value_box 66\n/, after)
    assert_match(/msctls_trackbar32 .* = 70 in 0..100/, after)
  end

  PROGRESS = <<~DCL
    vode_progress : dialog {
        label = "Working %";
        modeless = 1;
        text { sid = "note"; global = "scomm_progress_message"; width = 40; }
        progress { sid = "bar"; width = 40; }
        edit_box { sid = "name"; }
    }
  DCL

  def test_progress_is_set_from_ruby_while_the_dialog_is_up
    write_dcl('vode', 'vode_progress.dcl', PROGRESS)
    # Not open yet: the call opens it.
    assert_nil @z.dll_call_set_progress('vode_progress', 'bar', 'Exporting', 0, 200, 50)
    assert @z.dll_call_is_dialog_up('vode_progress')
    assert_match(/msctls_progress32 .* = cl_dlg_progress_bar position 50, 50 in 0..200/, ZEV_Headless.dump('vode_progress'))
    assert_includes ZEV_Headless.windows, 'Exporting'
    assert_nil @z.dll_call_set_progress('vode_progress', 'bar', 'Writing Geometry: 120 faces', 0, 10, 7)
    assert_equal ' 120 faces - Please Wait', @z.dll_call_get_global_String('scomm_progress_message')
    dump = ZEV_Headless.dump('vode_progress')
    assert_match(/= cl_dlg_progress_bar position 7, 7 in 0..10/, dump)
    assert_match(/Static .* " 120 faces - Please Wait"/, dump)
    assert_includes ZEV_Headless.windows, 'Writing Geometry'
    # A control that is no progress bar answers false; a dialog that cannot be found nil.
    assert_equal false, @z.dll_call_set_progress('vode_progress', 'name', 'x', 0, 1, 1)
    assert_equal false, @z.dll_call_set_progress('vode_progress', 'nothing', 'x', 0, 1, 1)
    lines = debug_lines_during { assert_nil @z.dll_call_set_progress('vode_missing', 'bar', 'x', 0, 1, 1) }
    assert(lines.any? { |l| l.include?('Dialog not found: vode_missing') }, lines.inspect)
    png = File.join(ZEV_TEST_ROOT, 'progress.png')
    assert ZEV_Headless.snapshot('vode_progress', png)
    assert File.size(png).positive?
  ensure
    @z.dll_call_unload_dialog('vode_progress')
  end

  def test_the_progress_window_is_the_applications_dialog_when_it_has_one
    # None yet: the module's own window.
    refute ZEV_Headless.show_progress(20, 'Working', 'Step 1')
    assert_includes ZEV_Headless.windows, 'Working'
    assert_equal false, @z.dll_call_is_dialog_up('zev_progress')
    ZEV_Headless.close_progress

    write_dcl('zev', 'zev_progress.dcl', <<~DCL)
      zev_progress : dialog { label = "Progress %"; modeless = 1;
          text { sid = "smess"; width = 50; }
          progress { sid = "progress"; width = 50; } }
    DCL
    refute ZEV_Headless.show_progress(35, 'Working', 'Step 2')
    assert_equal true, @z.dll_call_is_dialog_up('zev_progress')
    dump = ZEV_Headless.dump('Working')
    assert_match(/Static .* "Step 2"/, dump)
    assert_match(/= cl_dlg_progress_bar position 35/, dump)
    ZEV_Headless.close_progress
    assert_equal false, @z.dll_call_is_dialog_up('zev_progress')
  ensure
    ZEV_Headless.close_progress
    FileUtils.rm_f(File.join(DIALOG_APP_FOLDER, 'appl', 'zev', 'dcl', 'zev_progress.dcl'))
  end

  def test_the_options_dialog_from_ruby
    write_dcl('lumivex', 'lumivex_options.dcl', <<~DCL)
      lumivex_options : dialog { label = "Options %"; modeless = 1;
          tab_ctrl { sid = "subdlg"; width = 100; height = 60; } }
    DCL
    assert_equal false, @z.dll_call_is_option_dialog_up
    assert_equal true, @z.dll_call_update_options_dialog(true)
    assert_equal 0, @z.dll_call_load_dialog('lumivex_options')
    assert_equal true, @z.dll_call_is_option_dialog_up
    # No tab is current: the failure crosses into Ruby.
    assert_raises(Exception) { @z.dll_call_update_options_dialog(false) }
    assert_equal true, @z.dll_call_close_options_dialog
    assert_equal false, @z.dll_call_is_option_dialog_up
  end

  ALL_KINDS = <<~DCL
    vode_all : dialog {
        label = "Every control %";
        row {
            column {
                value_box { sid = "height"; label = "Height"; format = "D"; global = "rvode_all_height"; }
                slider { sid = "level"; label = "Level"; global = "ivode_all_level"; }
                date_box { sid = "day"; global = "svode_day"; width = 30; }
                time_box { sid = "hour"; global = "svode_hour"; width = 30; }
                progress { sid = "done"; width = 30; }
                richedit_box { sid = "notes"; global = "svode_notes"; width = 30; height = 3; }
                html_box { sid = "page"; global = "svode_page"; width = 30; height = 3; }
            }
            column {
                list_tree { sid = "styles"; image_name = "IDB_FOLDERS"; width = 30; height = 6;
                            init_command = rb_fill_styles("%dlg%", "%sid%");
                            command = rb_control_picked("%dlg%", "%sid%"); }
                thumbnail_box { sid = "thumbs"; width = 40; height = 8; thumbnail_width = 40; thumbnail_height = 30;
                                init_command = rb_fill_thumbnails("%dlg%", "%sid%");
                                command = rb_control_picked("%dlg%", "%sid%"); }
                selection_list_box { sid = "views"; width = 40; height = 5;
                                     init_command = rb_fill_views("%dlg%", "%sid%");
                                     command = rb_control_picked("%dlg%", "%sid%"); }
                tab_ctrl { sid = "pages"; global = "ivode_page"; width = 40; height = 3; }
            }
        }
        comm_ok;
    }
  DCL

  def test_every_control_kind_is_driven_drawn_and_dumped
    write_dcl('vode', 'vode_all.dcl', ALL_KINDS)
    $control_calls.clear
    @z.dll_call_set_global_String('svode_day', '2024-03-15')
    @z.dll_call_set_global_String('svode_page', "\xEF\xBB\xBF<p>Hello</p>")
    png = File.join(ZEV_TEST_ROOT, 'all.png')
    ZEV_Headless.queue(:set_text, 'height', '1.68m')
    ZEV_Headless.queue(:select, 'level', 30)
    ZEV_Headless.queue(:set_text, 'day', '2024-02-30') # impossible: the date stays
    ZEV_Headless.queue(:set_text, 'hour', '07:45')
    ZEV_Headless.queue(:set_text, 'notes', 'Keep the oak')
    ZEV_Headless.queue(:select, 'styles', 'Stone/Marble')
    ZEV_Headless.queue(:select, 'thumbs', 'Green')
    ZEV_Headless.queue(:select, 'views', 2)
    ZEV_Headless.queue(:snapshot, png)
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_all')
    assert_in_delta 1680 / 25.4, @z.dll_call_get_global_double('rvode_all_height'), 1e-9
    assert_equal 30, @z.dll_call_get_global_int('ivode_all_level')
    assert_equal '2024-03-15', @z.dll_call_get_global_String('svode_day')
    assert_equal '07:45:00', @z.dll_call_get_global_String('svode_hour')
    assert_equal 'Keep the oak', @z.dll_call_get_global_String('svode_notes')
    assert_equal "\xEF\xBB\xBF<p>Hello</p>".b, @z.dll_call_get_global_String('svode_page').b, 'an html box moves no value'
    assert_equal [%w[vode_all styles], %w[vode_all thumbs], %w[vode_all views]], $control_calls
    dump = ZEV_Headless.events.grep(/\Adump: /).first
    {
      'SysTreeView32' => 'cl_tree_ctrl_box value "marble.skm", 5 items, selected "Marble"',
      'SysListView32' => 'cl_thumbnail_box current 1, 3 items, selected 1',
      'msctls_progress32' => 'cl_dlg_progress_bar position 0',
      'SysDateTimePick32' => 'cl_date_ctrl_box, 2024-03-15',
      'RichEdit20A' => 'cl_richedit_box',
      'ZevHtmlPane' => 'cl_html_box, 0 bytes of HTML'
    }.each { |cls, shown| assert_match(/#{cls} .* = #{Regexp.escape(shown)}/, dump) }
    assert_includes dump, 'cl_selection_list_box'.sub('cl_selection', 'dlg_selection')
    assert File.size(png) > 1000
  end
end
