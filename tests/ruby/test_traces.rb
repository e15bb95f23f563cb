# Trace and error lines written by Ruby scripts: the location of the caller, messages with
# printf conversions, the partner address, the do-nothing methods, and the names of the settings
# behind the trace switches.
require 'support/zev_test_helper'

class TestTraces < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    ZEV_Bridge.trace_switches(true, false, false, false, false)
  end

  def teardown = ZEV_Bridge.trace_switches(false, false, false, false, false)

  def test_trace_lines_carry_the_ruby_location
    lines = debug_lines_during { assert_equal true, @z.dll_call_do_trace('count %d %s', "C:/a/b.rb:12:in `m'") }
    line = lines.find { |l| l.include?('count %d %s') }
    refute_nil line, lines.inspect
    assert_includes line, 'C:\\a\\b.rb(12)'
    lines = debug_lines_during { @z.dll_call_do_trace('no place', 'nowhere') }
    refute_nil lines.find { |l| l.include?('no place') }, lines.inspect
    lines = debug_lines_during { @z.dll_call_do_trace('from caller', caller(0).first) }
    refute_nil lines.find { |l| l.include?('from caller') && l.include?('test_traces.rb') }, lines.inspect
  end

  def test_error_lines
    lines = debug_lines_during { assert_equal true, @z.dll_call_do_error('it broke 100%', '/x/y.rb:3:in `z') }
    assert lines.any? { |l| l.include?('*** ERROR: ') && l.include?('it broke 100%') }, lines.inspect
  end

  def test_partner_edition_gets_its_own_address
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    support = ZEV_Bridge.application[:support_address]
    skip 'the identity has no support address' if support.nil? || support.empty?
    @z.dll_call_set_global_bool('bquarn_is_cavrel_5d', true)
    lines = debug_lines_during { @z.dll_call_do_error("write to #{support}", 'a.rb:1:in `b') }
    line = lines.find { |l| l.include?('write to') }
    refute_includes line, support
    assert_includes line, 'authorisation@cavrel5d.example'
  ensure
    @z.dll_call_set_global_bool('bquarn_is_cavrel_5d', false)
  end

  def test_methods_that_do_nothing
    assert_equal true, @z.dll_call_dump_calls
    assert_equal true, @z.dll_call_define_shortcuts
    assert_equal true, @z.dll_call_get_bezier_curves(1, 2)
  end

  def test_names_of_the_trace_settings
    traced = %w[bcomm_show_traces_in_release bcomm_show_trace_time bcomm_show_trace_memory bcomm_use_debug_file
                bshow_traces_in_ruby]
    others = ['', 'BCOMM_USE_DEBUG_FILE', 'bcomm_use_debug_file ', ' bshow_traces_in_ruby', 'bcomm_show_traces',
              'bcomm_show_trace_time2', 'scomm_use_debug_file', 'bcomm_log_trace', nil]
    before = @z.dll_call_get_globals(false, false)
    traced.each { |n| assert_equal true, @z.dll_call_is_name_for_traces(n), n }
    others.each { |n| assert_equal false, @z.dll_call_is_name_for_traces(n), n.inspect }
    assert_raises(ArgumentError) { @z.dll_call_is_name_for_traces("bcomm_use_debug_file\0x") }
    assert_equal before, @z.dll_call_get_globals(false, false), 'no setting made or changed'
  end
end
