# The module's folder and version, the install target folder, the file guard and launching a
# file with its program, from Ruby.
require 'support/zev_test_helper'

class TestSystem < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    FileUtils.mkdir_p(c_path('C:\\out'))
  end

  def teardown
    ENV.delete('ZEV_FILE_ASSOCIATIONS')
  end

  def test_module_folder_and_version
    folder = @z.dll_call_get_exe_folder
    assert File.exist?(File.join(ZEV_Bridge.os_path(folder), 'ZEV_VosTools_22_2015.so')), folder
    assert_equal 'Cannot get version information - file not found: C:\\none.dll',
                 @z.dll_call_get_module_version('C:\\none.dll')
    File.write(c_path('C:\\out\\lib.dll'), 'x')
    assert_equal 'Cannot get version information for: C:\\out\\lib.dll', @z.dll_call_get_module_version('C:\\out\\lib.dll')
    assert_equal true, @z.dll_call_set_application_folder('C:\\App', nil)
  end

  def test_install_target_folder
    program_files = @z.dll_call_get_program_files
    assert_equal "#{program_files}\\Maker\\Product", @z.dll_call_get_install_target_dir('Maker', 'Product')
    assert_equal "#{program_files}\\Maker\\Other", @z.dll_call_get_install_target_dir('Maker', 'Other')
  end

  def test_file_guard
    file = 'C:\\out\\a.rb'
    File.write(c_path(file), 'old')
    assert_equal true, @z.dll_call_check_file_for_write(file, false, false, true)
    refute File.exist?(c_path(file))

    # nil counts as set: the question is asked (and answered OK when nobody is there).
    File.write(c_path(file), 'old')
    ZEV_Headless.clear
    assert_equal true, @z.dll_call_check_file_for_write(file, nil, false, true)
    boxes = ZEV_Headless.events.grep(/\Amessage box: /)
    assert boxes.any? { |l| l.include?('ruby file file exists') && l.include?('already exists. OK to Overwrite?') },
           boxes.inspect
    refute File.exist?(c_path(file))

    missing = 'C:\\no\\such\\folder\\a.rb'
    lines = debug_lines_during { assert_equal false, @z.dll_call_check_file_for_write(missing, false, false, false) }
    refute lines.any? { |l| l.include?('Cannot write to ruby file file') }, lines.inspect
    lines = debug_lines_during { assert_equal false, @z.dll_call_check_file_for_write(missing, false, false, true) }
    assert lines.any? { |l| l.include?('Cannot write to ruby file file') }, lines.inspect

    # Retrying with nobody to press Cancel ends after a bounded number of questions.
    ZEV_Headless.clear
    assert_equal false, @z.dll_call_check_file_for_write(missing, false, nil, false)
    assert_operator ZEV_Headless.events.grep(/\Amessage box: Cannot create ruby file file/).size, :>, 1
  end

  def test_launching_a_file_with_its_program
    marker = c_path('C:\\out\\opened.txt')
    editor = c_path('C:\\Editors\\edit.exe')
    FileUtils.mkdir_p(File.dirname(editor))
    File.write(editor, "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$1\" > '#{marker}'\n")
    File.chmod(0o755, editor)
    File.write(c_path('C:\\out\\report.txt'), 'x')
    ENV['ZEV_FILE_ASSOCIATIONS'] = '.txt=C:\\Editors\\edit.exe'
    ZEV_Headless.clear
    assert_nil @z.dll_call_launch_file_dialog('C:/out/report.txt', 'Report', true)
    started = ZEV_Headless.events.grep(/\Aprogram started: /)
    assert_equal 1, started.size, ZEV_Headless.events.inspect
    assert_includes started.first, 'report.txt'
    deadline = Time.now + 10
    sleep 0.05 until File.exist?(marker) && !File.read(marker).empty? || Time.now > deadline
    assert_equal c_path('C:\\out\\report.txt'), File.read(marker).split('|').last
    assert_equal 'C:\\Editors\\edit.exe', @z.dll_call_get_global_String('scomm_launch_txt_file_name')

    lines = debug_lines_during { assert_nil @z.dll_call_launch_file_dialog('C:\\out\\none.txt', 'Report', true) }
    assert lines.any? { |l| l.include?('none.txt') }, lines.inspect

    ENV.delete('ZEV_FILE_ASSOCIATIONS')
    @z.dll_call_set_global_String('scomm_launch_txt_file_name', '')
    # Without a program the launch dialog is offered (its dialog file is not here).
    assert_nil @z.dll_call_launch_file_dialog('C:\\out\\report.txt', 'Report', false)
    assert_equal 'Report file saved.', @z.dll_call_get_global_String('scomm_launch_file_message')
  end
end
