# CSV cells from Ruby: quoting one value, reading the first field of a line, and round trips.
require 'support/zev_test_helper'

class TestCsv < Minitest::Test
  include ZevTestHelpers

  def setup = @z = ZEV_VosTools.new

  def test_quoting_one_value
    [['plain', ',', 'plain'], ['a,b', ',', '"a,b"'], ['say "hi"', ',', '"say ""hi"""'], [' lead', ',', '" lead"'],
     ['trail ', ';', '"trail "'], ['a;b', ',', 'a;b'], ['a::b', '::', '"a::b"'], ['x', '', '"x"'], ['', ',', ''],
     ["two\nlines", ',', '"two"nlines"'], [12, ',', '12']].each do |value, sep, cell|
      assert_equal cell, @z.dll_call_to_csv(value, sep), value.inspect
    end
  end

  def test_first_field_of_a_line
    [['a,b,c', ',', 'a'], ['"a,b",c', ',', 'a,b'], ['"say ""hi""",x', ',', 'say "hi"'], ['  a  ,b', ',', 'a'],
     ['a;b', '', 'a;b'], ['a,b', '', 'a'], ['a;b', ';x', 'a'], ['', ',', ''], [nil, nil, '']].each do |line, sep, field|
      assert_equal field, @z.dll_call_from_csv(line, sep), line.inspect
    end
  end

  def test_round_trips
    values = ['plain', 'a,b', 'say "hi"', "two\nlines", "cr\rhere", 'semi;colon', '"', 'end"n', 'tab	inside', 'é ü']
    [',', ';', ':'].each do |sep|
      values.each do |v|
        back = @z.dll_call_from_csv(@z.dll_call_to_csv(v, sep) + sep + 'rest', sep)
        assert_equal v.b, back.b, "#{v.inspect} with #{sep}"
      end
    end
  end

  def test_under_gc_stress
    with_gc_stress { 3.times { assert_equal 'a,b', @z.dll_call_from_csv(@z.dll_call_to_csv('a,b', ','), ',') } }
  end
end
