# Ruby text run by the module: the command prefix, the rb_eval wrapper, quoting, failures.
require 'support/zev_test_helper'

$zev_seen = []

class TestRunRbCommand < Minitest::Test
  include ZevTestHelpers

  def setup
    ZevHostScripts.calls.clear
    $zev_seen.clear
    @z = ZEV_VosTools.new
  end

  def init(prefix) = @z.dll_call_init(prefix, '', 'VosTools', 0, '17')

  def test_without_a_prefix
    init('')
    assert_equal 3, ZEV_Bridge.run_rb_command('1 + 2')
    assert_equal [[:rb_eval, '1 + 2']], ZevHostScripts.calls
  end

  def test_with_the_command_prefix
    init('ZevHostScripts.')
    assert_nil ZEV_Bridge.run_rb_command('rb_refresh_view')
    assert_equal [[:rb_eval, 'ZevHostScripts.rb_refresh_view'], [:rb_refresh_view]], ZevHostScripts.calls
  end

  def test_a_text_that_calls_rb_eval_itself_is_not_wrapped
    init('ZevHostScripts.')
    assert_equal 7, ZEV_Bridge.run_rb_command('rb_eval("3 + 4")')
    assert_equal [[:rb_eval, '3 + 4']], ZevHostScripts.calls
  end

  def test_quotes_backslashes_and_interpolation_arrive_as_written
    init('')
    text = %q{$zev_seen << 'C:\temp\new' << "say \"hi\"" << '#{:not_run}'}
    ZEV_Bridge.run_rb_command(text)
    assert_equal ['C:\temp\new', 'say "hi"', '#{:not_run}'], $zev_seen
    assert_equal [[:rb_eval, text]], ZevHostScripts.calls
  end

  def test_failing_text_gives_nil_and_a_developer_error
    init('')
    lines = debug_lines_during { assert_nil ZEV_Bridge.run_rb_command('raise "no"') }
    assert(lines.any? { |l| l.include?('*** ERROR: Could not run ruby command: rb_eval("raise \\"no\\"")') }, lines.inspect)
    assert_nil ZEV_Bridge.run_rb_command('this is not ruby (')
  end

  def test_call_text_of_a_dialogs_rb_command
    assert_equal 'rb_bare', ZEV_Bridge.rb_command_call('rb_bare', [])
    assert_equal "rb_one('a')", ZEV_Bridge.rb_command_call('rb_one', ['a'])
    assert_equal "rb_three('a', 'b c', 'C:\\\\dir\\\\')", ZEV_Bridge.rb_command_call('rb_three', ['a', 'b c', 'C:\\dir\\'])
    init('ZevHostScripts.')
    ZEV_Bridge.run_rb_command(ZEV_Bridge.rb_command_call('rb_pick', ["it's", 'C:\\dir\\']))
    assert_equal [:rb_pick, "it's", 'C:\\dir\\'], ZevHostScripts.calls.last
  end

  def test_under_gc_stress
    init('ZevHostScripts.')
    with_gc_stress { 3.times { |i| assert_equal i + 1, ZEV_Bridge.run_rb_command("rb_eval('#{i} + 1')") } }
  ensure
    init('')
  end
end
