# Text arguments from Ruby: a zero byte is refused as Ruby's own file methods refuse it, before
# anything is read, written or deleted, for every method alike; bytes packed into a String for
# a point still pass.
require 'support/zev_test_helper'

class TestTextArguments < Minitest::Test
  include ZevTestHelpers

  NUL_MESSAGE = 'string contains null byte'

  def setup
    @z = ZEV_VosTools.new
    @odd = c_path('C:\\Odd')
    FileUtils.rm_rf(@odd)
    FileUtils.mkdir_p(File.join(@odd, 'folder'))
    # What a name cut at its zero byte would reach.
    File.binwrite(File.join(@odd, 'important'), 'keep me')
    File.binwrite(File.join(@odd, 'set.ini'), "[S]\nk=old\n")
    File.binwrite(File.join(@odd, 'folder', 'a.txt'), 'a')
    File.binwrite(File.join(@odd, 'pack.zip'), 'not replaced')
    File.binwrite(File.join(@odd, 'pic.png'), ZevHostScripts.png(4, 4, [10, 20, 30]))
    File.binwrite(File.join(@odd, 'lang.txt'), "hello\tbonjour\n")
  end

  def teardown = FileUtils.rm_rf(@odd)

  # Every file under the folder with its bytes.
  def snapshot
    Dir.glob('**/*', File::FNM_DOTMATCH, base: @odd).sort.to_h do |name|
      path = File.join(@odd, name)
      [name, File.file?(path) ? File.binread(path) : :folder]
    end
  end

  def test_a_zero_byte_in_a_text_argument_raises_and_touches_nothing
    cut_path = Object.new
    def cut_path.to_s = 'C:\\Odd\\important' + "\0.png"
    calls = {
      'file guard' => -> { @z.dll_call_check_file_for_write("C:\\Odd\\important\0.png", false, false, false) },
      'file guard, to_s' => -> { @z.dll_call_check_file_for_write(cut_path, false, false, false) },
      'INI write' => -> { @z.dll_call_putini('S', 'k', 'new', "C:\\Odd\\set.ini\0.bak") },
      'INI read' => -> { @z.dll_call_getini('S', 'k', 'default', "C:\\Odd\\set.ini\0.bak") },
      'setting' => -> { @z.dll_call_set_global_String("sodd_name\0tail", 'v') },
      'dialog' => -> { @z.dll_call_is_dialog_up("vostools_plot_to_pdf\0x") },
      'zip made' => -> { @z.dll_call_create_zip_file_from_folder('C:\\Odd\\folder', "C:\\Odd\\pack.zip\0.tmp") },
      'zip unpacked' => -> { @z.dll_call_create_folder_from_zip_file("C:\\Odd\\pack.zip\0x", 'C:\\Odd\\out') },
      'picture written' => -> { @z.dll_call_trim_image('C:\\Odd\\pic.png', "C:\\Odd\\pic.png\0.bmp") },
      'language file' => -> { @z.dll_call_load_language_handler("C:\\Odd\\lang.txt\0x") },
      'CSV cell' => -> { @z.dll_call_to_csv("a\0,b", ',') }
    }
    before = snapshot
    calls.each do |what, call|
      e = assert_raises(ArgumentError, what) { call.call }
      assert_equal NUL_MESSAGE, e.message, what
      assert_equal before, snapshot, what
    end
    assert_equal 'u', @z.dll_call_get_global_save_type('sodd_name')
  end

  # The name escape and the scrambling hand their result straight back to Ruby and name
  # nothing: any bytes pass, and come back.
  def test_texts_that_only_come_back_keep_their_zero_bytes
    text = "a\0b"
    escaped = @z.dll_call_escape_bad_chars(text)
    refute_includes escaped, "\0"
    assert_equal text, @z.dll_call_unescape_bad_chars(escaped)
    scrambled = @z.dll_call_encrypt(text)
    assert_equal text, @z.dll_call_encrypt(scrambled)
  end

  def test_points_packed_in_strings_still_pass
    zero = [0.0, 0.0, 0.0].pack('E3')
    vector = "\0".b * 24
    assert_equal true, @z.dll_call_get_aim_parameters('x-', vector)
    assert_equal [-1.0, 0.0, 0.0], vector.unpack('E3')
    into = "\0".b * 24
    up = "\0".b * 24
    assert_equal true, @z.dll_call_get_up_and_in_vectors(zero, [1.0, 0.0, 0.0].pack('E3'), [1.0, 1.0, 0.0].pack('E3'),
                                                         into, up)
    refute_equal [0.0, 0.0, 0.0], into.unpack('E3')
  end
end
