# The well-known folders from Ruby, all inside the test's temporary drive C.
require 'support/zev_test_helper'

class TestFolders < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
  end

  def folder(method)
    path = @z.send(method)
    assert_kind_of String, path, method
    path
  end

  def test_folders_of_the_product_and_the_user
    docs = folder(:dll_call_get_my_documents_folder)
    assert_match(/\AC:\\Users\\[^\\]+\\Documents\z/, docs)
    {
      dll_call_get_user_folder: "#{docs}\\LumivexZyn",
      dll_call_get_zev_user_folder: "#{docs}\\ZEV",
      dll_call_get_report_folder: docs
    }.each { |m, expected| assert_equal expected, folder(m), m }
    appdata = folder(:dll_call_get_user_app_data_folder).sub(/\\LumivexZyn\z/, '')
    assert_match(/\AC:\\Users\\[^\\]+\\AppData\\Roaming\z/, appdata)
    assert_equal "#{appdata}\\ZEV", folder(:dll_call_get_zev_app_data_folder)
    assert_equal "#{appdata}\\LumivexZyn", folder(:dll_call_get_project_folder)
    %i[dll_call_get_user_folder dll_call_get_zev_user_folder dll_call_get_user_app_data_folder
       dll_call_get_zev_app_data_folder dll_call_get_project_folder].each do |m|
      assert File.directory?(c_path(folder(m))), "#{m} made"
    end
  end

  def test_program_files_and_install_folder
    assert_equal 'C:\\Program Files (x86)', folder(:dll_call_get_program_files)
    install = folder(:dll_call_get_install_folder)
    refute_empty install
    assert_equal File.basename(File.dirname($LOADED_FEATURES.grep(/ZEV_VosTools_22_2015\.so\z/).first)),
                 install.split('\\').last
  end

  def test_documents_fall_back_to_application_data
    ENV['ZEV_DOCUMENTS'] = File.join(ZEV_TEST_ROOT, 'a_file', 'docs')
    File.write(File.join(ZEV_TEST_ROOT, 'a_file'), 'x')
    appdata = folder(:dll_call_get_zev_app_data_folder).sub(/\\ZEV\z/, '')
    assert_equal appdata, folder(:dll_call_get_my_documents_folder)
    assert_equal appdata, folder(:dll_call_get_report_folder)
  ensure
    ENV.delete('ZEV_DOCUMENTS')
  end

  def test_under_gc_stress
    with_gc_stress { assert_match(/Documents\\LumivexZyn\z/, @z.dll_call_get_user_folder) }
  end
end
