# Whole dialogs from Ruby: a dialog file in the application folder, driver actions, the result,
# the settings and the profile, the model callbacks, button commands and modeless dialogs.
require 'support/zev_test_helper'

ENV['ZEV_APPDATA'] = 'C:\\AppData'

# Ruby methods the dialogs below name as commands; each records how it was called.
$dialog_calls = []
def rb_dialog_test_note(*args) = ($dialog_calls << [:note, *args])
def rb_dialog_test_raise(*_args) = raise('callback failed')
def rb_dialog_test_close(name) = ($dialog_calls << [:close, $dialog_tools.dll_call_unload_dialog(name)])
def rb_get_globals_from_sketchup_model
  raise 'the model is gone' if $model_callbacks_fail

  $dialog_calls << [:get_globals]
end
def rb_save_globals_to_sketchup_model = ($dialog_calls << [:save_globals])

class TestDialogs < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = $dialog_tools = start_dialog_module(' is_default = 1;')
    $dialog_calls.clear
  end

  def teardown
    ZEV_Headless.clear
  end


  def profile_text
    File.binread(c_path('C:\\AppData\\Quorvane Systems\\Profile.ini'))
  end

  OPTIONS = <<~DCL
    vode_options : dialog {
        label = "Options %";
        use_database_globals = 1;
        column {
            edit_box { sid = "name"; label = "Name"; profile = "svode_name"; characters = 20; }
            check_box { sid = "flag"; label = "Flag"; profile = "bvode_flag"; tool_tip = "Turns it on"; }
            combo_box { sid = "size"; label = "Size"; profile = "ivode_size";
                        value_table "Small" = 1; value_table "Large" = 2; }
            radio_button { sid = "r0"; label = "One"; global = "ivode_pick"; begin_value = 10; }
            radio_button { sid = "r1"; label = "Two"; }
            radio_button { sid = "r2"; label = "Three"; }
        }
        button_row {
            push_button { sid = "note"; label = "Note"; command = rb_dialog_test_note("%dlg%", "%sid%", "it's"); }
            comm_ok;
            push_button { sid = "IDCANCEL"; label = "Cancel"; }
        }
    }
  DCL

  def test_ok_brings_back_what_the_driver_typed_checked_and_selected
    write_dcl('vode', 'vode_options.dcl', OPTIONS)
    ZEV_Headless.queue(:set_text, 'name', 'Bridge "A"')
    ZEV_Headless.queue(:check, 'flag', 1)
    ZEV_Headless.queue(:select, 'size', 'Large')
    ZEV_Headless.queue(:click, 'r2')
    ZEV_Headless.queue(:click, 'note')
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_options')
    assert_equal 0, ZEV_Headless.pending
    assert_equal 'Bridge "A"', @z.dll_call_get_global_String('svode_name')
    assert_equal true, @z.dll_call_get_global_bool('bvode_flag')
    assert_equal 2, @z.dll_call_get_global_int('ivode_size')
    assert_equal 12, @z.dll_call_get_global_int('ivode_pick')
    assert_includes profile_text, 'svode_name=Bridge "A"'
    assert_includes profile_text, 'ivode_size=2'
    assert_equal [[:get_globals], [:note, 'vode_options', 'note', "it's"], [:save_globals]], $dialog_calls
    assert_equal false, @z.dll_call_is_dialog_up('vode_options')
  end

  def test_cancel_answers_two_and_the_controls_start_from_the_settings
    write_dcl('vode', 'vode_options.dcl', OPTIONS)
    @z.dll_call_set_global_String('svode_name', 'Kept')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:hover, 'flag')
    ZEV_Headless.queue(:key, 'Escape')
    with_gc_stress { assert_equal 2, @z.dll_call_load_dialog('vode_options') }
    assert_includes ZEV_Headless.events, 'tip: Turns it on'
    dump = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }
    assert_includes dump, 'Kept'
    assert_equal 'Kept', @z.dll_call_get_global_String('svode_name')
  end

  def test_bad_names_files_and_commands
    assert_equal 0, @z.dll_call_load_dialog('settings')
    assert(ZEV_Bridge.debug_output.any? { |l| l.include?('Dialog name must contain an underscore') })
    assert_equal 0, @z.dll_call_load_dialog('vode_missing')
    write_dcl('vode', 'vode_broken.dcl', "vode_broken : dialog { label = ; }\n")
    assert_equal 0, @z.dll_call_load_dialog('vode_broken')
    write_dcl('vode', 'vode_cmds.dcl', <<~DCL)
      vode_cmds : dialog {
          push_button { sid = "bad"; label = "Bad"; command = dc_no_such_command(); command = rb_dialog_test_raise("x"); }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    ZEV_Headless.queue(:click, 'bad')
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_load_dialog('vode_cmds')
    out = ZEV_Bridge.debug_output
    assert(out.any? { |l| l.include?('Command not defined in this project: dc_no_such_command') }, out.join("\n"))
  end

  def test_special_support_and_toolbar_entries
    path = File.join(ZEV_TEST_ROOT, 'elsewhere.dcl')
    File.binwrite(path, "vode_file : dialog { label = \"From a path %\"; edit_box { sid = \"e\"; global = \"svode_file\"; } comm_ok; }\n")
    ZEV_Headless.queue(:set_text, 'e', 'by path')
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog_special('vode_file', path, 'vode_parent')
    assert_equal 'by path', @z.dll_call_get_global_String('svode_file')
    write_dcl('vode', 'vode_support.dcl', "vode_support : dialog { label = \"Support %\"; comm_ok; }\n")
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 0, @z.dll_call_load_support_dlg('vode_support')
    assert_includes ZEV_Headless.events, 'dialog opened: Support %'
    write_dcl('vostools', 'vostools_toolbar.dcl', "vostools_toolbar : dialog { label = \"Tools %\"; modeless = 1; }\n")
    assert_equal true, @z.dll_call_load_toolbar_dlg(nil)
    assert @z.dll_call_is_dialog_up('vostools_toolbar')
    assert @z.dll_call_unload_dialog('vostools_toolbar')
  end

  def test_programs_started_for_ruby
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    lines = debug_lines_during { assert_equal 0, @z.dll_call_execute_command('text', '/no/such/program', 1, 2) }
    batch = lines.find { |l| l.include?('BATCH FILE:') }
    refute_nil batch, lines.join("\n")
    assert(lines.any? { |l| l.include?('Cannot start program: /no/such/program') })
    path = ZEV_Bridge.os_path(batch[/BATCH FILE: '(.*)'/, 1])
    assert_equal "rem - run this batch file if requested by customer support\r\n/no/such/program\r\n", File.binread(path)
    started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
    assert_equal 0, @z.dll_call_execute_command('', '/bin/true', 0, 0) # it opens no progress window
    assert_operator Process.clock_gettime(Process::CLOCK_MONOTONIC) - started, :<, 5
  ensure
    ZEV_Bridge.trace_switches(false, false, false, false, false)
  end

  def test_model_callbacks_that_raise_leave_the_dialog_working
    write_dcl('vode', 'vode_options.dcl', OPTIONS)
    $model_callbacks_fail = true
    ZEV_Headless.queue(:set_text, 'name', 'still saved')
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_options')
    assert_equal 'still saved', @z.dll_call_get_global_String('svode_name')
    assert_equal [[:save_globals]], $dialog_calls
  ensure
    $model_callbacks_fail = false
  end

  def test_a_command_that_closes_its_own_dialog
    write_dcl('vode', 'vode_self.dcl', <<~DCL)
      vode_self : dialog {
          label = "Self";
          edit_box { sid = "text"; profile = "svode_self"; }
          push_button { sid = "quit"; label = "Quit";
                        command { rb_dialog_test_close("%dlg%"); rb_dialog_test_note("after"); } }
      }
    DCL
    ZEV_Headless.queue(:set_text, 'text', 'kept on close')
    ZEV_Headless.queue(:click, 'quit')
    ZEV_Headless.queue(:click, 'quit')
    assert_equal 2, @z.dll_call_load_dialog('vode_self')
    assert_equal [[:close, true], [:note, 'after']], $dialog_calls
    assert_equal 'kept on close', @z.dll_call_get_global_String('svode_self')
    assert_equal 1, ZEV_Headless.pending # the second click found no dialog
    assert_equal false, @z.dll_call_is_dialog_up('vode_self')
  end

  def test_modeless_dialog_is_found_updated_and_closed_by_name
    write_dcl('vode', 'vode_status.dcl', <<~DCL)
      vode_status : dialog {
          label = "Status %";
          modeless = 1;
          edit_box { sid = "msg"; global = "svode_status"; }
      }
    DCL
    @z.dll_call_set_global_String('svode_status', 'first')
    assert_equal 0, @z.dll_call_load_dialog('vode_status')
    assert @z.dll_call_is_dialog_up('vode_status')
    assert_equal 'vode_status', @z.dll_call_get_current_dialog
    @z.dll_call_set_global_String('svode_status', 'second')
    assert @z.dll_call_update_dialog('vode_status')
    assert_includes ZEV_Headless.dump('Status %'), 'second'
    assert_equal ZEV_Headless.dump('Status %'), ZEV_Headless.dump('vode_status') # by caption or by name
    assert_nil @z.dll_call_set_item_text('vode_status', 'msg', 'typed')
    assert @z.dll_call_dialog_do_getvals('vode_status')
    assert_equal 'typed', @z.dll_call_get_global_String('svode_status')
    assert_nil @z.dll_call_set_dialog_title('vode_status', 'Renamed')
    assert ZEV_Headless.dump('Renamed')
    assert @z.dll_call_enable_control('vode_status', 'msg', false)
    size = @z.dll_call_get_dialog_size('vode_status', '')
    assert_operator size.x, :>, 0
    assert_equal [0, 0, 0], @z.dll_call_get_dialog_size('vode_nothing', '').to_a
    ZEV_Headless.move_cursor(500, 400)
    assert_equal [500, 400, 0], @z.dll_call_get_cursor_position('', '').to_a
    inside = @z.dll_call_get_cursor_position('vode_status', 'no_such_control')
    refute_equal [500, 400, 0], inside.to_a # relative to the dialog
    assert @z.dll_call_unload_dialog('vode_status')
    assert_equal false, @z.dll_call_is_dialog_up('vode_status')
    assert_equal false, @z.dll_call_unload_dialog('vode_status')
    assert_equal '', @z.dll_call_get_current_dialog
  end

  def test_the_html_box_shows_its_global_once_post_init_has_posted
    @z.dll_call_set_global_String('svode_page_html', '<p>Shown at once</p>')
    shown = /ZevHtmlPane .* = cl_html_box, 20 bytes of HTML/
    [0, 1].each do |modeless|
      write_dcl('vode', "vode_page#{modeless}.dcl", <<~DCL)
        vode_page#{modeless} : dialog {
            label = "Page #{modeless}"; modeless = #{modeless};
            post_init_command = dc_send_email("post_init");
            html_box { sid = "html_box"; global = "svode_page_html"; width = 30; height = 3; }
        }
      DCL
      ZEV_Headless.queue(:dump) if modeless.zero?
      @z.dll_call_load_dialog("vode_page#{modeless}")
      # The modal dialog's loop and the return of the call that made the modeless one alike.
      dump = modeless.zero? ? ZEV_Headless.events.grep(/\Adump: /).last : ZEV_Headless.dump('vode_page1')
      assert_match(shown, dump, "modeless = #{modeless}")
    end
    # Made by the handler of a posted message, the dialog's own message runs in the same call.
    assert @z.dll_call_unload_dialog('vode_page1')
    opener = ZEV_Headless.open_window('Opener') { @z.dll_call_load_dialog('vode_page1') }
    assert ZEV_Headless.post(opener, 0x8000)
    assert_match(shown, ZEV_Headless.dump('vode_page1'))
  ensure
    ZEV_Headless.destroy_window(opener) if opener
    @z.dll_call_unload_dialog('vode_page1')
  end

  def test_a_dialog_too_large_to_be_made_answers_its_failure
    write_dcl('vode', 'vode_huge.dcl', <<~DCL)
      vode_huge : dialog {
          label = "#{'x' * 10_000_000}"; use_database_globals = 1;
          edit_box { sid = "name"; profile = "svode_huge"; }
          comm_ok;
      }
    DCL
    assert_equal 0, @z.dll_call_load_dialog('vode_huge')
    refute(ZEV_Headless.events.any? { |e| e.start_with?('dialog opened: xxx') }, 'it was never shown')
    assert(ZEV_Headless.events.any? { |e| e.start_with?('error report: ') && e.end_with?('Dialog could not be shown: vode_huge') },
           ZEV_Headless.events.map { |e| e[0, 200] }.inspect)
    assert_empty $dialog_calls
  end

  def test_loading_a_dialog_writes_no_error_for_the_dpi_factor
    write_dcl('vode', 'vode_options.dcl', OPTIONS)
    lines = debug_lines_during { assert_equal 2, @z.dll_call_load_dialog('vode_options') }
    assert_empty lines.grep(/\*\*\* ERROR/), lines.join("\n")
    assert_equal 1.0, @z.dll_call_get_global_double('zev_dpi_factor') # still stored
  end

  def test_ok_without_a_choice_in_a_drop_down_list_keeps_the_setting
    write_dcl('vode', 'vode_pick.dcl', <<~DCL)
      vode_pick : dialog {
          label = "Pick %";
          combo_box { sid = "shape"; profile = "svode_shape"; value_table "Round" = 1; value_table "Square" = 2; }
          combo_box { sid = "count"; profile = "ivode_count"; value_table "One" = 1; value_table "Two" = 2; }
          combo_box { sid = "typed"; edit = 1; profile = "svode_typed"; value_table "Round" = 1; }
          comm_ok;
      }
    DCL
    @z.dll_call_set_global_String('svode_shape', 'Oval')
    @z.dll_call_set_global_int('ivode_count', 7)
    @z.dll_call_set_global_String('svode_typed', 'Oval')
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_pick')
    assert_equal 'Oval', @z.dll_call_get_global_String('svode_shape')
    assert_equal 7, @z.dll_call_get_global_int('ivode_count')
    assert_equal 'Oval', @z.dll_call_get_global_String('svode_typed') # shown in its edit field, and kept
    # A choice the user makes is stored.
    ZEV_Headless.queue(:select, 'shape', 'Square')
    ZEV_Headless.queue(:select, 'count', 'Two')
    ZEV_Headless.queue(:click, 'OK')
    assert_equal 1, @z.dll_call_load_dialog('vode_pick')
    assert_equal 'Square', @z.dll_call_get_global_String('svode_shape')
    assert_equal 2, @z.dll_call_get_global_int('ivode_count')
  end

  def test_a_number_shown_in_the_locale_reads_back_as_the_same_number
    write_dcl('vode', 'vode_number.dcl', <<~DCL)
      vode_number : dialog {
          label = "Number %";
          value_box { sid = "plain"; profile = "rvode_plain"; format = "F"; no_commas = 1; }
          value_box { sid = "grouped"; profile = "rvode_grouped"; format = "F"; }
          value_box { sid = "free"; profile = "rvode_free"; no_commas = 1; }
          comm_ok;
      }
    DCL
    [[nil, '1234.50', '1,234.50', '0.25'], ['de-DE', '1234,50', '1.234,50', '0,25']].each do |locale, plain, grouped, free|
      locale ? ENV['ZEV_LOCALE'] = locale : ENV.delete('ZEV_LOCALE')
      ZEV_Headless.clear
      @z.dll_call_set_global_double('rvode_plain', 1234.5)
      @z.dll_call_set_global_double('rvode_grouped', 1234.5)
      @z.dll_call_set_global_double('rvode_free', 0.25)
      ZEV_Headless.queue(:dump)
      ZEV_Headless.queue(:click, 'OK')
      assert_equal 1, @z.dll_call_load_dialog('vode_number'), locale
      dump = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }
      [plain, grouped, free].each { |shown| assert_includes dump, %("#{shown}"), locale }
      assert_equal 1234.5, @z.dll_call_get_global_double('rvode_plain'), locale
      assert_equal 1234.5, @z.dll_call_get_global_double('rvode_grouped'), locale
      assert_equal 0.25, @z.dll_call_get_global_double('rvode_free'), locale
    end
  ensure
    ENV.delete('ZEV_LOCALE')
  end
end
