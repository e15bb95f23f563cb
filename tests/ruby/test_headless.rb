# The headless window system through the automation class: the error report of a failing
# method, the progress and please-wait windows, and a dialog's picture as a PNG.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestHeadless < Minitest::Test
  include ZevTestHelpers

  def setup
    ZEV_Headless.clear
    ZEV_Headless.close_progress
    @listeners = []
  end

  def teardown
    @listeners.each { |h| ZEV_Headless.destroy_window(h) }
    ZEV_Headless.close_progress
    ZEV_Headless.clear
  end

  WM_APP = 0x8000

  # A window whose messages from WM_APP up run the block, closed after the test.
  def listener(caption, &block)
    h = ZEV_Headless.open_window(caption, &block)
    @listeners << h
    h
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

  def test_posted_messages_run_in_order_before_the_call_returns
    seen = []
    h = listener('Listener') do |message, wparam, _lparam|
      seen << [:in, message - WM_APP, wparam]
      # Posted from inside a handler by a call of its own: they wait their turn.
      [1, 2].each { |k| ZEV_Headless.post(h, WM_APP + k, wparam) } if message == WM_APP
      raise "handler #{wparam} failed" if message == WM_APP + 1 && wparam == 7
      seen << [:out, message - WM_APP, wparam]
    end
    assert_equal true, ZEV_Headless.post(h, WM_APP, 5)
    assert_equal [[:in, 0, 5], [:out, 0, 5], [:in, 1, 5], [:out, 1, 5], [:in, 2, 5], [:out, 2, 5]], seen

    # A handler's Ruby exception comes out of the call that ran it; what waits behind it runs
    # in the next call, here the driver's with nothing queued.
    seen.clear
    e = assert_raises(RuntimeError) { ZEV_Headless.post(h, WM_APP, 7) }
    assert_equal 'handler 7 failed', e.message
    assert_equal [[:in, 0, 7], [:out, 0, 7], [:in, 1, 7]], seen
    assert_equal 0, ZEV_Headless.drive('Listener')
    assert_equal [[:in, 2, 7], [:out, 2, 7]], seen.last(2)
  end

  def test_a_handler_that_fails_is_reported_and_the_next_message_runs
    seen = []
    h = listener('Failing') do |message, _wparam, _lparam|
      seen << message - WM_APP
      ZEV_Headless.post(h, WM_APP + 1) if message == WM_APP
      :fail if message == WM_APP
    end
    assert_equal true, ZEV_Headless.post(h, WM_APP)
    assert_equal [0, 1], seen
    reports = ZEV_Headless.events.grep(/\Aerror report: /)
    assert_equal 1, reports.size, ZEV_Headless.events.inspect
    assert_includes reports.first, "message 0x8000 posted to 'Failing'"
  end

  def test_a_window_that_keeps_posting_to_itself_cannot_hold_a_call
    count = 0
    h = listener('Echo') do |message, _wparam, _lparam|
      count += 1
      ZEV_Headless.post(h, message)
    end
    ZEV_Headless.post(h, WM_APP)
    first = count
    assert_includes 1..100_000, first # no more than a modal loop takes in a row
    ZEV_Headless.queue(:advance, 10)
    assert_equal 1, ZEV_Headless.drive('Echo')
    assert_operator count, :>, first, 'the driver goes on where the call stopped'
    ZEV_Headless.destroy_window(h)
    last = count
    ZEV_Headless.events
    assert_equal last, count, 'a closed window gets nothing more'
  end
end
