# The control kinds of dialog files driven from Ruby as a user would: value boxes with lengths,
# spin buttons and trackbars, read back from their settings in the model's unit after OK, with
# their own classes and values in the dump and their looks in the snapshot.
require 'support/zev_test_helper'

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
    assert_equal 12.5, @z.dll_call_get_global_double('rvode_price'), 'a text that is no number keeps the last good value'
    assert(ZEV_Headless.events.any? { |e| e.include?('"12 apples" is not a number') }, ZEV_Headless.events.inspect)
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
end
