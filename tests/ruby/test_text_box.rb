# Showing a long text in the text box from Ruby, driven through ZEV_Headless.
require 'support/zev_test_helper'

class TestTextBox < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    ZEV_Headless.clear
  end

  def teardown
    ZEV_Headless.clear
  end

  def shown_text(dump)
    dump[/^45091 Edit \([^)]*\) "(.*?)"(?: = [^\n]*)?\n45090 /m, 1]
  end

  def test_text_is_shown_with_windows_line_ends_and_first_line_title
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'OK')
    assert_nil @z.dll_call_show_text_box("Report\nline 2\r\nline 3", '')
    dump = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }
    refute_nil dump
    assert_equal "Report\r\nline 2\r\nline 3", shown_text(dump)
    assert_includes ZEV_Headless.events, 'dialog opened: Report'
    assert_equal 0, ZEV_Headless.pending
  end

  def test_find_and_copy_from_the_box
    ZEV_Headless.queue(:set_text, '45090', 'three')
    ZEV_Headless.queue(:key, 'Enter')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Copy')
    ZEV_Headless.queue(:click, 'OK')
    assert_nil @z.dll_call_show_text_box("one\ntwo\nthree", 'Counts')
    dump = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }
    assert_match(/^45091 Edit .* = sel 10-15$/m, dump)
    assert_equal "one\r\ntwo\r\nthree", ZEV_Headless.clipboard
    assert_includes ZEV_Headless.events, 'dialog opened: Counts'
  end

  def test_nobody_there_closes_the_box
    assert_nil @z.dll_call_show_text_box('text', 'Alone')
    assert_includes ZEV_Headless.events, 'dialog closed: Alone'
  end
end
