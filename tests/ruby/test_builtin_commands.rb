# Built-in dialog commands driven through whole dialogs: browsing through the host's open panel
# with texts that must arrive as written, dialogs opened from settings, focus, trace switches.
require 'support/zev_test_helper'

ENV['ZEV_APPDATA'] = 'C:\\AppData'

$browse_calls = []
$browse_answer = nil
def rb_browse_file(*args)
  $browse_calls << args
  $browse_answer
end

class TestBuiltinCommands < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = start_dialog_module
    $browse_calls.clear
  end

  def teardown
    ZEV_Headless.clear
  end


  def test_open_panel_gets_titles_and_paths_as_written
    write_dcl('vode', 'vode_browse.dcl', <<~'DCL')
      vode_browse : dialog {
          label = "Browse %";
          edit_box { sid = "path"; characters = 40; }
          push_button { sid = "pick"; label = "Pick";
                        command = dc_browse_file("path", "Bob's \"#{1+1}\" file", "image", "svode_path", 0); }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    @z.dll_call_set_global_bool('bzev_use_openpanel_for_browse', true)
    @z.dll_call_set_global_String('svode_path', "C:/Work/o'neil\\plans")
    $browse_answer = 'C:\\Work\\chosen.jpg'
    ZEV_Headless.queue(:click, 'pick')
    ZEV_Headless.queue(:dump)
    assert_equal 2, @z.dll_call_load_dialog('vode_browse')
    assert_equal [["Bob's \"\#{1+1}\" file", '*.jpg', "C:\\Work\\o'neil\\plans", false]], $browse_calls
    assert_equal 'C:\\Work\\chosen.jpg', @z.dll_call_get_global_String('svode_path')
    assert(ZEV_Headless.events.any? { |e| e.start_with?('dump: ') && e.include?('C:\\Work\\chosen.jpg') })

    # A nil answer chooses nothing: the setting stays.
    $browse_answer = nil
    ZEV_Headless.queue(:click, 'pick')
    assert_equal 2, @z.dll_call_load_dialog('vode_browse')
    assert_equal 2, $browse_calls.size
    assert_equal 'C:\\Work\\chosen.jpg', @z.dll_call_get_global_String('svode_path')
  end

  def test_dialogs_opened_from_settings_and_focus
    write_dcl('vode', 'vode_host.dcl', <<~DCL)
      vode_host : dialog {
          label = "Host %";
          edit_box { sid = "first"; }
          edit_box { sid = "second"; }
          push_button { sid = "open"; label = "Open"; command = dc_load_dialog_from_global("svode_which", "svode_defines"); }
          push_button { sid = "focus"; label = "Focus"; command { dc_set_focus("second"); dc_set_focus("first", "vode_nothing"); rb_browse_file("not reached"); } }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    write_dcl('vode', 'vode_child.dcl', <<~DCL)
      vode_child : dialog {
          label = "Child %";
          edit_box { sid = "c"; global = "svode_child"; }
          comm_ok;
      }
    DCL
    @z.dll_call_set_global_String('svode_which', 'vode_child')
    ZEV_Headless.queue(:click, 'open')
    ZEV_Headless.queue(:set_text, 'c', 'from the child')
    ZEV_Headless.queue(:click, 'OK')
    ZEV_Headless.queue(:click, 'focus')
    ZEV_Headless.queue(:dump)
    assert_equal 2, @z.dll_call_load_dialog('vode_host')
    assert_equal 'from the child', @z.dll_call_get_global_String('svode_child')
    assert_includes ZEV_Headless.events, 'dialog opened: Child %'
    assert_empty $browse_calls # a dialog that is not open stops the list
  end

  def test_trace_switches_come_from_the_settings
    write_dcl('vode', 'vode_traces.dcl', <<~DCL)
      vode_traces : dialog {
          label = "Traces %";
          push_button { sid = "set"; label = "Set"; command { dc_set_trace_values(); dc_test_command("a", "after the switch"); } }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    @z.dll_call_set_global_bool('bcomm_show_traces_in_release', true)
    ZEV_Headless.queue(:click, 'set')
    assert_equal 2, @z.dll_call_load_dialog('vode_traces')
    assert(ZEV_Bridge.debug_output.any? { |l| l.include?('dc_test_command: after the switch') })
  ensure
    ZEV_Bridge.trace_switches(false, false, false, false, false)
  end

  def test_launch_dialog_lets_the_user_choose_the_program
    FileUtils.mkdir_p(c_path('C:\\out'))
    FileUtils.mkdir_p(c_path('C:\\Editors'))
    File.write(c_path('C:\\out\\plan.xyz'), 'x')
    File.write(c_path('C:\\Editors\\view.exe'), 'x')
    write_dcl('comm', 'comm_launch_file.dcl', <<~DCL)
      comm_launch_file : dialog {
          label = "Launch %";
          text { sid = "message"; global = "scomm_launch_file_message"; characters = 30; }
          text { sid = "program"; global = "scomm_launch_application"; characters = 30; }
          push_button { sid = "browse"; label = "Browse"; command = dc_launch_file("browse"); }
          push_button { sid = "folder"; label = "Folder"; command = dc_launch_file("unknown mode"); }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    ZEV_Headless.queue(:click, 'browse')
    ZEV_Headless.queue(:file, 'C:\\Editors\\view.exe')
    ZEV_Headless.queue(:click, 'folder')
    ZEV_Headless.queue(:dump)
    assert_nil @z.dll_call_launch_file_dialog('C:\\out\\plan.xyz', 'Plan', false)
    assert_includes ZEV_Headless.events, 'dialog opened: Launch %'
    assert_equal 'C:\\Editors\\view.exe', @z.dll_call_get_global_String('scomm_launch_xyz_file_name')
    dump = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }
    assert_includes dump, 'Plan file saved.'
    assert_includes dump, 'view.exe'
  end

  def test_error_file_is_never_kept
    write_dcl('vode', 'vode_errors.dcl', <<~'DCL')
      vode_errors : dialog {
          label = "Errors %";
          push_button { sid = "loud"; label = "Loud"; command = dc_show_error_file(0); }
          push_button { sid = "quiet"; label = "Quiet"; command = dc_show_error_file(1); }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    ZEV_Headless.queue(:click, 'quiet')
    ZEV_Headless.queue(:click, 'loud')
    assert_equal 2, @z.dll_call_load_dialog('vode_errors')
    assert_equal ['message box: : No error file saved'], ZEV_Headless.events.grep(/\Amessage box: /)
  end
end
