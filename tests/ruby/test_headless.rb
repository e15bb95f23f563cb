# The headless window system through the automation class: the error report of a failing
# method, the progress and please-wait windows, and a dialog's picture as a PNG.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestHeadless < Minitest::Test
  include ZevTestHelpers

  def setup
    ZEV_Headless.clear
    ZEV_Headless.close_progress
  end

  def teardown
    ZEV_Headless.close_progress
    ZEV_Headless.clear
  end

  def error_dialog_events
    ZEV_Headless.events.select { |e| e.start_with?('dialog opened: ') && e.include?(' Error (') }
  end

  def test_a_failing_method_shows_the_error_report_with_more_and_copy
    png = File.join(ZEV_TEST_ROOT, 'error.png')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:snapshot, png)
    ZEV_Headless.queue(:click, 'More...')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Copy to Clipboard')
    ZEV_Headless.queue(:click, 'OK')
    e = assert_raises(Exception) { ZEV_Bridge.fail(:fatal) }
    assert_match(/\AFatal Error encountered/, e.message)
    assert_equal 0, ZEV_Headless.pending

    assert_equal 2, error_dialog_events.size, ZEV_Headless.events.inspect
    small, details = ZEV_Headless.events.select { |ev| ev.start_with?('dump: ') }
    assert_includes small, 'fatal from the bridge'
    assert_includes small, 'Click More to send message to Support.'
    assert_includes small, '"More..."'
    refute_includes small, 'Do not show this error message again'
    assert_includes details, '(Error occurred in '
    assert_includes details, 'Do not show this error message again'
    refute_includes details, 'Click More'

    clip = ZEV_Headless.clipboard
    assert clip.start_with?("fatal from the bridge\r\n\r\n     (Error occurred in "), clip
    refute_match(/[^\r]\n/, clip)

    picture = PngPicture.new(png)
    width, height = small.lines.first[/ (\d+x\d+)$/, 1].split('x').map(&:to_i)
    assert_equal [width, height], [picture.width, picture.height]
    assert_equal [153, 180, 209], picture.pixel(picture.width - 6, 10)      # the caption bar
    assert_equal [240, 240, 240], picture.pixel(picture.width - 6, picture.height - 6) # the dialog's face
  end

  def test_an_empty_queue_closes_the_report_as_cancelled
    assert_raises(Exception) { ZEV_Bridge.fail(:fatal) }
    assert_equal 1, error_dialog_events.size
    # The events carry what the user read, not the caption alone.
    report = ZEV_Headless.events.grep(/\Aerror report: /)
    assert_equal 1, report.size, ZEV_Headless.events.inspect
    assert_match(/\Aerror report: .* Error \(.*\): fatal from the bridge\z/, report.first)
    assert(ZEV_Headless.debug_output.any? { |l| l.include?('UI DRIVER: no more actions') })
  end

  def test_do_not_show_again_silences_that_error_for_the_run
    ZEV_Headless.queue(:click, 'More...')
    ZEV_Headless.queue(:check, '12043', 1)
    ZEV_Headless.queue(:click, 'OK')
    assert_raises(Exception) { ZEV_Bridge.fail(:cpp) }
    assert_equal 2, error_dialog_events.size
    ZEV_Headless.clear
    lines = debug_lines_during { assert_raises(Exception) { ZEV_Bridge.fail(:cpp) } }
    assert_empty error_dialog_events
    assert(lines.none? { |l| l.include?('*** ERROR: Unknown error during DLL CALL') }, 'nothing is written either')
    # A fatal error is shown all the same.
    assert_raises(Exception) { ZEV_Bridge.fail(:fatal) }
    assert_equal 1, error_dialog_events.size
  end

  def test_progress_window_steps_and_stops_with_escape
    refute ZEV_Headless.show_progress(10, 'Working', 'Step 1')
    assert_includes ZEV_Headless.windows, 'Working'
    dump = ZEV_Headless.dump('Working')
    assert_includes dump, '"Step 1"'
    assert_includes dump, '= 10 in 0..100'
    refute ZEV_Headless.show_progress(-1, 'Working', 'Step 2')
    dump = ZEV_Headless.dump('Working')
    assert_includes dump, '"Step 2"'
    assert_includes dump, '= 10 in 0..100' # -1 leaves the bar

    ZEV_Headless.queue(:key, 'Escape')
    ZEV_Headless.queue(:answer, 'No')
    refute ZEV_Headless.show_progress(50, 'Working', 'Step 3')
    ZEV_Headless.queue(:key, 'Escape')
    ZEV_Headless.queue(:answer, 'Yes')
    assert ZEV_Headless.show_progress(60, 'Working', 'Step 4')
    assert_includes ZEV_Headless.events, 'message box: Escape Message: Escape Entered - Do you want to stop processing?'
    refute ZEV_Headless.show_progress(70, 'Working', 'Step 5'), 'the Escape was taken'

    png = File.join(ZEV_TEST_ROOT, 'progress.png')
    assert ZEV_Headless.snapshot('Working', png)
    picture = PngPicture.new(png)
    assert_equal dump.lines.first[/ (\d+x\d+)$/, 1], "#{picture.width}x#{picture.height}"
    ZEV_Headless.close_progress
    refute_includes ZEV_Headless.windows, 'Working'
    assert_nil ZEV_Headless.dump('Working')
    refute ZEV_Headless.snapshot('Working', png)
  end

  def test_please_wait_window_from_ruby
    vt = ZEV_VosTools.new
    vt.dll_call_sleep_dialog('Loading', 'Reading files', 40)
    dump = ZEV_Headless.dump('Loading')
    refute_nil dump, ZEV_Headless.windows.inspect
    assert_includes dump, '"Reading files"'
    assert_includes dump, '= 40 in 0..100'
    vt.dll_call_sleep_dialog('Loading', 'Almost', 90)
    assert_includes ZEV_Headless.dump('Loading'), '= 90 in 0..100'
    vt.dll_call_sleep_dialog('Loading', '', 0)
    assert_nil ZEV_Headless.dump('Loading')
    # An empty text with no window makes one; the next empty text closes it.
    vt.dll_call_sleep_dialog('Again', '', 5)
    refute_nil ZEV_Headless.dump('Again')
    vt.dll_call_sleep_dialog('Again', '', 5)
    assert_nil ZEV_Headless.dump('Again')
  end

  def test_bad_automation_arguments
    assert_raises(ArgumentError) { ZEV_Headless.queue(:dance) }
    assert_raises(ArgumentError) { ZEV_Headless.queue(:click) }
    assert_raises(ArgumentError) { ZEV_Headless.queue(:advance, -1) }
    assert_raises(TypeError) { ZEV_Headless.queue(:color, 'red') }
    assert_raises(TypeError) { ZEV_Headless.queue(42, 'x') }
    assert_equal 0, ZEV_Headless.pending
    assert_nil ZEV_Headless.dump('no such window')
  end
end
