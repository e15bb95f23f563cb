# Packing a folder into a zip file and unpacking it again, from Ruby.
require 'support/zev_test_helper'

# An archiver that hangs cannot hold the suite.
ENV['ZEV_CHILD_TIMEOUT_MS'] = '60000'

class TestZipFolder < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    @src = c_path('C:\\Styles\\Walnut')
    FileUtils.rm_rf(c_path('C:\\Styles'))
    FileUtils.mkdir_p(File.join(@src, 'ref'))
    File.binwrite(File.join(@src, 'Walnut Dark.skm'), (0..4000).map { |i| (i * 7 % 256).chr }.join)
    File.binwrite(File.join(@src, 'ref', 'grain.png'), 'png bytes')
  end

  def test_round_trip_through_both_methods
    assert_equal true, @z.dll_call_create_zip_file_from_folder('C:\\Styles\\Walnut', 'C:\\Styles\\Walnut.MatlStyle')
    assert File.file?(c_path('C:\\Styles\\Walnut.MatlStyle'))
    # A Linux path from Ruby works unchanged.
    target = File.join(ZEV_TEST_ROOT, 'unpacked here')
    assert_equal true, @z.dll_call_create_folder_from_zip_file(c_path('C:\\Styles\\Walnut.MatlStyle'), target)
    assert_equal File.binread(File.join(@src, 'Walnut Dark.skm')), File.binread(File.join(target, 'Walnut Dark.skm'))
    assert_equal 'png bytes', File.binread(File.join(target, 'ref', 'grain.png'))
  end

  def test_failures_answer_false
    assert_equal false, @z.dll_call_create_folder_from_zip_file('C:\\Styles\\none.zip', 'C:\\Styles\\out')
    assert_equal false, @z.dll_call_create_zip_file_from_folder('C:\\Styles\\none', 'C:\\Styles\\none.zip')
    File.binwrite(c_path('C:\\Styles\\bad.zip'), 'not an archive')
    assert_equal false, @z.dll_call_create_folder_from_zip_file('C:\\Styles\\bad.zip', 'C:\\Styles\\out')
  end

  # A Linux path, as a Ruby script on this system has it, packs the folder's files; a target in
  # the "\"-rooted form is written where it names, not into a folder named with backslashes.
  def test_linux_and_rooted_paths_name_the_same_folders
    zip = File.join(ZEV_TEST_ROOT, 'linux.zip')
    assert_equal true, @z.dll_call_create_zip_file_from_folder(@src, zip)
    names = `unzip -Z1 '#{zip}'`.split("\n").sort
    assert_equal ['Walnut Dark.skm', 'ref/', 'ref/grain.png'], names
    target = File.join(ZEV_TEST_ROOT, 'rooted target')
    assert_equal true, @z.dll_call_create_folder_from_zip_file(zip, target.tr('/', '\\'))
    assert_equal 'png bytes', File.binread(File.join(target, 'ref', 'grain.png'))
  end

  # A target whose ".." leads above it is judged by where it leads: the drive itself is refused
  # and nothing in it is touched.
  def test_target_climbing_to_the_drive_is_refused
    File.binwrite(c_path('C:\\Styles\\keep.txt'), 'keep')
    assert_equal true, @z.dll_call_create_zip_file_from_folder('C:\\Styles\\Walnut', 'C:\\Walnut.zip')
    assert_equal false, @z.dll_call_create_folder_from_zip_file('C:\\Walnut.zip', 'C:\\Styles\\..')
    assert_equal 'keep', File.binread(c_path('C:\\Styles\\keep.txt'))
    assert File.file?(c_path('C:\\Walnut.zip'))
  end

  def test_under_gc_stress
    with_gc_stress do
      assert_equal true, @z.dll_call_create_zip_file_from_folder('C:\\Styles\\Walnut', 'C:\\Styles\\gc.zip')
    end
  end
end
