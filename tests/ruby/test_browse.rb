# Asking the user for a file or a folder from Ruby, answered through ZEV_Headless.
require 'support/zev_test_helper'

class TestBrowse < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    FileUtils.mkdir_p(c_path('C:\\pics'))
    File.write(c_path('C:\\pics\\tree.png'), 'x')
    ZEV_Headless.clear
  end

  def teardown
    ZEV_Headless.clear
  end

  def opened(kind)
    ZEV_Headless.events.grep(/\A#{kind} dialog: /)
  end

  def test_kinds_map_to_open_and_save_dialogs
    # Kind 1: an existing file only; the missing one is refused with a message first.
    ZEV_Headless.queue(:file, 'none.png')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.queue(:file, 'tree.png')
    assert_equal 'C:\\pics\\tree.png', @z.dll_call_browse_file('Texture', 'C:\\pics\\old.png', 'Image', 1)
    assert_equal ['open dialog: Texture in C:\\pics\\'], opened('open')
    assert_equal 1, ZEV_Headless.events.grep(/\Amessage box: .*File not found/m).size

    # Kind 2: any name in an open dialog.
    ZEV_Headless.clear
    ZEV_Headless.queue(:file, 'new.png')
    assert_equal 'C:\\pics\\new.png', @z.dll_call_browse_file('Texture', 'C:\\pics\\', 'image', 2)
    assert_equal 1, opened('open').size

    # Any other kind saves; a mode of no row gives its own extension to a bare name.
    [0, 3, 5].each do |kind|
      ZEV_Headless.clear
      ZEV_Headless.queue(:file, 'model')
      assert_equal 'C:\\pics\\model.skp', @z.dll_call_browse_file('Save model', 'C:\\pics\\', 'skp', kind)
      assert_equal 1, opened('save').size, "kind #{kind}"
    end
  end

  def test_cancel_gives_an_empty_string
    assert_equal '', @z.dll_call_browse_file('Texture', '', 'image', 1)
    assert_equal '', @z.dll_call_browse_for_folder('Folder', 'C:\\pics')
    assert_equal 0, ZEV_Headless.pending
  end

  def test_folder_picker
    ZEV_Headless.queue(:folder, 'C:\\pics')
    assert_equal 'C:\\pics', @z.dll_call_browse_for_folder('Where to?', 'C:\\start')
    events = ZEV_Headless.events
    assert_includes events, 'folder dialog: Where to?'
    assert_includes events, 'folder selected: C:\\start'
  end
end
