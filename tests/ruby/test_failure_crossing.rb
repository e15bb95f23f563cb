# How failures cross into Ruby: only as the module's Exception, a Ruby exception passing
# through unchanged, or the fatal trace's Exception.
require 'support/zev_test_helper'

def zev_probe_raise
  raise ArgumentError, 'raised by the host script'
end

class TestFailureCrossing < Minitest::Test
  include ZevTestHelpers

  def test_a_failing_body_is_an_exception_only_rescue_exception_catches
    caught = nil
    begin
      begin
        ZEV_Bridge.fail(:cpp)
      rescue => e # a bare rescue catches StandardError only
        flunk "caught by a bare rescue: #{e.class}"
      end
    rescue Exception => e # rubocop:disable Lint/RescueException
      caught = e
    end
    assert_equal Exception, caught.class
    assert_equal 'Unknown error during Quorvane DLL CALL', caught.message
  end

  def test_the_error_line_names_the_handler_and_the_ruby_callers
    lines = debug_lines_during { assert_raises(Exception) { ZEV_Bridge.fail(:cpp) } }
    error = lines.find { |l| l.include?('Unknown error during DLL CALL') }
    refute_nil error, lines.inspect
    assert_match(/\*\*\* ERROR: Unknown error during DLL CALL: \.\.\\skp_ruby\\skp_ruby_call: \(\d+\):: \(ZUZE_calls::ZEV_Bridge\.fail\) called by: \["/, error)
    assert_includes error, 'test_the_error_line_names_the_handler_and_the_ruby_callers'
  end

  def test_ruby_exceptions_and_conversion_errors_pass_through_unchanged
    e = assert_raises(ArgumentError) { ZEV_Bridge.fail(:ruby) }
    assert_equal 'raised by the host script', e.message
    assert_raises(TypeError) { ZEV_Bridge.convert(:int, [1, 2]) }
    assert_raises(TypeError) { ZEV_Bridge.convert(:double, Object.new) }
    assert_raises(RangeError) { ZEV_Bridge.convert(:int, 1e30) }
    lines = debug_lines_during { assert_raises(TypeError) { ZEV_VosTools.new.dll_call_init('', '', '', {}, '') } }
    assert(lines.none? { |l| l.include?('Unknown error during DLL CALL') }, 'not the module\'s report')
    # A flag Ruby cannot read as a number: Ruby's error, and the process goes on.
    assert_raises(TypeError) { ZEV_VosTools.new.dll_call_update_options_dialog(Object.new) }
  end

  def test_fatal_trace_raises_its_own_exception
    e = assert_raises(Exception) { ZEV_Bridge.fail(:fatal) }
    assert_equal Exception, e.class
    assert_match(/\AFatal Error encountered\n\rfatal from the bridge\n\r\n\r     \(Error occurred in .*skp_ruby_probe\.cpp line: \d+\)\z/, e.message)
  end

  def test_failures_under_gc_stress
    with_gc_stress do
      3.times do
        assert_raises(Exception) { ZEV_Bridge.fail(:cpp) }
        assert_raises(ArgumentError) { ZEV_Bridge.fail(:ruby) }
      end
    end
  end
end
