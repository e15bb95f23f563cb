# Texts and numbers from Ruby: the name escape, scrambling, numbers and currency in both user
# locales, UUIDs and the language handler.
require 'support/zev_test_helper'

class TestText < Minitest::Test
  include ZevTestHelpers

  def setup = @z = ZEV_VosTools.new

  def teardown
    ENV.delete('ZEV_LOCALE')
    @z.dll_call_set_global_String('squarn_currency_sign', '')
  end

  def test_escape_round_trip
    ['a b', "tab\there", '50% off', 'C:\\temp\\x "q" \'s\'', 'é ü', (1..255).map(&:chr).join].each do |text|
      escaped = @z.dll_call_escape_bad_chars(text)
      assert_match(/\A[A-Za-z0-9_% -]*\z/, escaped)
      assert_equal text.b, @z.dll_call_unescape_bad_chars(escaped).b, text.inspect
    end
    assert_equal 'a%20b', @z.dll_call_escape_bad_chars('a b')
    # A text that reads as escaped already ("%" followed by what lies between "0" and "9")
    # comes back unchanged, so escaping twice is harmless.
    assert_equal '50%25 off', @z.dll_call_escape_bad_chars('50%25 off')
    assert_equal 'a%20b', @z.dll_call_escape_bad_chars(@z.dll_call_escape_bad_chars('a b'))
    assert_equal 'x%259A', @z.dll_call_escape_bad_chars('x%9A')
    assert_equal '', @z.dll_call_escape_bad_chars(nil)
  end

  def test_scrambling_round_trips
    printable = (32..126).map(&:chr).join
    scrambled = @z.dll_call_encrypt(printable)
    assert scrambled.start_with?('#EN1#')
    assert_equal printable.size + 5, scrambled.size
    assert_equal printable, @z.dll_call_encrypt(scrambled)
    printable.each_char { |c| assert_equal c, @z.dll_call_encrypt(@z.dll_call_encrypt(c)), c.inspect }
    assert_equal '#EN1#', @z.dll_call_encrypt(nil)
    assert_equal '', @z.dll_call_encrypt('#EN1#')
  end

  def test_values_and_currency_in_both_locales
    rows = [
      # locale, decimals, value, format_value, format_currency of the value
      [nil, 2, 1234567.891, '1,234,567.89', '$1,234,567.89'],
      [nil, -1, 1234.5, '1,234.500000', '$1,234.50'],
      [nil, 0, -1234.6, '-1,235', '($1,234.60)'],
      [nil, -7, 2.5, '2.500000', '$2.50'],
      ['de-DE', 2, 1234567.891, '1.234.567,89', "1.234.567,89 \u20AC"],
      ['de-DE', -1, 1234.5, '1.234,500000', "1.234,50 \u20AC"],
      ['de-DE', 0, -1234.6, '-1.235', "-1.234,60 \u20AC"]
    ]
    rows.each do |locale, decimals, value, formatted, currency|
      locale ? ENV['ZEV_LOCALE'] = locale : ENV.delete('ZEV_LOCALE')
      assert_equal formatted, @z.dll_call_format_value(decimals, value), [locale, decimals, value].inspect
      assert_equal currency.b, @z.dll_call_format_currency(value).b, [locale, value].inspect
    end
    ENV.delete('ZEV_LOCALE')
    @z.dll_call_set_global_String('squarn_currency_sign', 'EUR@')
    assert_equal 'EUR 12.50', @z.dll_call_format_currency(12.5)
  end

  def test_plain_values_for_csv_reports
    @z.dll_call_set_global_bool('bquarn_no_formatting_in_csv_reports', true)
    @z.dll_call_set_global_value('iquarn_report_format', 1)
    assert_equal '1234.50', @z.dll_call_format_value(2, 1234.5)
    @z.dll_call_set_global_value('iquarn_report_format', 0)
    assert_equal '1,234.50', @z.dll_call_format_value(2, 1234.5)
  ensure
    @z.dll_call_set_global_bool('bquarn_no_formatting_in_csv_reports', false)
  end

  def test_scanning_currency
    [[nil, '($1,234.50)', -1234.5], [nil, '$12', 12.0], [nil, ' 1,000 ', 1000.0], [nil, 'abc', 0.0],
     [nil, '(7)', -7.0], ['de-DE', "\u20AC1.234,50", 1234.5], ['de-DE', '1.234,50 €', 1234.5],
     ['de-DE', '($3,5)', -3.5]].each do |locale, text, value|
      locale ? ENV['ZEV_LOCALE'] = locale : ENV.delete('ZEV_LOCALE')
      assert_in_delta value, @z.dll_call_scan_currency(text), 1e-9, [locale, text].inspect
    end
  end

  def test_uuids
    ids = Array.new(20) { @z.dll_call_get_uuid }
    ids.each { |id| assert_match(/\A\h{8}-\h{4}-4\h{3}-[89ab]\h{3}-\h{12}\z/, id) }
    assert_equal ids.size, ids.uniq.size
  end

  def test_language_files
    file = File.join(ZEV_TEST_ROOT, 'de.csv')
    File.binwrite(file, "English;Translated\r\nFactor;7\r\n1000: Open;1000: Auf\r\n1001: Close;1001: Zu\r\n")
    assert_equal true, @z.dll_call_load_language_handler(file)
    assert_equal 7, @z.dll_call_get_global_int('icomm_translation_size_increase')
    assert_equal 'Open', @z.dll_call_translate('Open')
    assert_equal '%', @z.dll_call_translate('%')
    out = File.join(ZEV_TEST_ROOT, 'out.csv')
    assert_equal true, @z.dll_call_save_language_handler_strings(out)
    lines = File.binread(out).split("\r\n")
    assert_equal 'English;Translated', lines.first
    pairs = lines.drop(1).map { |l| l.split(';').map { |f| f.sub(/\A\d+: /, '') } }
    assert_equal [%w[Close Zu], %w[Open Auf]], pairs.sort
    assert_equal false, @z.dll_call_load_language_handler(File.join(ZEV_TEST_ROOT, 'none.csv'))
    assert_equal 0, @z.dll_call_get_global_int('icomm_translation_size_increase')
    assert_equal false, @z.dll_call_save_language_handler_strings(File.join(ZEV_TEST_ROOT, 'no', 'x.csv'))
  end
end
