# The host's main window, its focus, the cursor's colour, the Shift and Ctrl keys and starting
# an outside program, from Ruby.
require 'support/zev_test_helper'

class TestHostWindow < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    ZEV_Headless.clear
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    @windows = []
  end

  def teardown
    ZEV_Bridge.trace_switches(false, false, false, false, false)
    @windows.each { |h| ZEV_Headless.destroy_window(h) }
    ZEV_Headless.clear
  end

  def open_window(caption)
    h = ZEV_Headless.open_window(caption)
    @windows << h
    h
  end

  def test_key_state_of_shift_and_ctrl
    assert_equal false, @z.dll_call_get_keystate('Shift')
    ZEV_Headless.hold_key('Shift', true)
    assert_equal true, @z.dll_call_get_keystate('Shift')
    assert_equal false, @z.dll_call_get_keystate('Ctrl')
    ZEV_Headless.hold_key('Ctrl', true)
    assert_equal true, @z.dll_call_get_keystate('Ctrl')
    # Only the two names answer.
    %w[shift CTRL Alt Control].each { |name| assert_equal false, @z.dll_call_get_keystate(name), name }
    assert_equal false, @z.dll_call_get_keystate(nil)
    ZEV_Headless.clear
    assert_equal false, @z.dll_call_get_keystate('Shift')
    assert_equal false, @z.dll_call_get_keystate('Ctrl')
  end

  def test_host_window_from_a_handle_gets_the_focus
    first = open_window('Viewer')
    second = open_window('Editor')
    assert_nil @z.dll_call_set_sketchup_window_from_hwnd(first)
    assert_equal true, @z.dll_call_set_sketchup_focus
    assert_equal first, ZEV_Headless.focus
    # A new handle replaces the first, which is let go of, not destroyed.
    assert_nil @z.dll_call_set_sketchup_window_from_hwnd(second)
    assert_equal true, @z.dll_call_set_sketchup_focus
    assert_equal second, ZEV_Headless.focus
    assert_equal true, ZEV_Headless.destroy_window(first)
    # A handle that is no window leaves no host window to focus.
    assert_nil @z.dll_call_set_sketchup_window_from_hwnd(first)
    assert_equal true, @z.dll_call_set_sketchup_focus
    assert_equal second, ZEV_Headless.focus
    assert_equal true, ZEV_Headless.destroy_window(second)
    @windows.clear
  end

  def test_host_window_found_by_its_title
    host = open_window('Plan.skp - SketchUp Pro')
    assert_nil @z.dll_call_set_sketchup_window(nil)
    assert_equal true, @z.dll_call_set_sketchup_focus
    assert_equal host, ZEV_Headless.focus
    # Gone again: the focus call still answers true and changes nothing.
    ZEV_Headless.destroy_window(host)
    @windows.clear
    assert_equal true, @z.dll_call_set_sketchup_focus
  end

  def test_cursor_colour_is_the_screen_pixel_under_the_cursor
    ZEV_Headless.move_cursor(10, 10)
    colour = @z.dll_call_get_cursor_color
    assert_kind_of Integer, colour
    assert_operator colour, :>=, 0
    assert_operator colour, :<=, 0xFFFFFF
    ZEV_Headless.move_cursor(500, 300)
    assert_equal colour, @z.dll_call_get_cursor_color, 'the empty desktop has one colour'
  end

  def test_execute_command_writes_the_support_batch_file_and_starts_the_program
    marker = c_path('C:\\out\\started.txt')
    program = 'C:\\Tools\\render.exe'
    FileUtils.mkdir_p(File.dirname(marker))
    FileUtils.mkdir_p(File.dirname(c_path(program)))
    File.write(c_path(program), "#!/bin/sh\necho started > '#{marker}'\n")
    File.chmod(0o755, c_path(program))
    lines = debug_lines_during { assert_equal 0, @z.dll_call_execute_command('text', program, 3, 4) }
    assert lines.any? { |l| l.include?('execute_command: text C:\\Tools\\render.exe 3 4') }, lines.inspect
    batch_line = lines.find { |l| l.include?('BATCH FILE: ') }
    refute_nil batch_line, lines.inspect
    batch = batch_line[/BATCH FILE: '([^']*)'/, 1]
    assert batch.end_with?('Lumivex Zyn_debug.bat'), batch
    content = File.read(ZEV_Bridge.os_path(batch))
    assert_equal ['rem - run this batch file if requested by customer support', program], content.split(/\r?\n/)
    deadline = Time.now + 10
    sleep 0.05 until File.exist?(marker) || Time.now > deadline
    assert File.exist?(marker), 'the program ran'

    # A program that does not exist starts nothing and finds no window.
    assert_equal 0, @z.dll_call_execute_command('', 'C:\\Tools\\none.exe', 0, 0)
  end
end
