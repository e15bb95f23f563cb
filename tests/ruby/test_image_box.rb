# Image boxes from Ruby: a running dialog's picture changed with dll_call_load_image, seen in
# the dialog's snapshot, and nothing done for a dialog or box that is not there.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestImageBox < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = start_dialog_module
    images = File.join(DIALOG_APP_FOLDER, 'appl', 'vode', 'images')
    FileUtils.mkdir_p(images)
    { 'red.png' => [230, 20, 20], 'blue.png' => [20, 20, 230] }.each do |name, rgb|
      File.binwrite(File.join(images, name), png(8, 8, rgb))
    end
    write_dcl('vode', 'vode_pics.dcl', <<~DCL)
      vode_pics : dialog {
          label = "Pics %"; modeless = 1;
          image_box { sid = "pic"; image_name = "red.png"; width = 10; height = 4; }
          button_row { push_button { sid = "IDCANCEL"; label = "Cancel"; } }
      }
    DCL
  end

  def teardown
    @z.dll_call_unload_dialog('vode_pics')
    ZEV_Headless.clear
  end

  def png(width, height, rgb) = PngPicture.rgb_bytes(width, height, rgb)

  # The snapshot's rows of RGB bytes.
  def snapshot_rows(path)
    picture = PngPicture.new(path)
    assert_equal 2, picture.color, 'snapshots are RGB'
    picture.rgb_rows.map(&:flatten)
  end

  def count_colour(rows, rgb) = rows.sum { |line| line.each_slice(3).count { |px| px == rgb } }

  def test_ruby_changes_the_picture_of_a_running_dialog
    assert_equal 0, @z.dll_call_load_dialog('vode_pics')
    shot = File.join(ZEV_TEST_ROOT, 'pics.png')
    assert ZEV_Headless.snapshot('Pics %', shot)
    before = snapshot_rows(shot)
    assert_operator count_colour(before, [230, 20, 20]), :>, 20, 'the red picture is drawn'
    assert_nil @z.dll_call_load_image('vode_pics', 'pic', 'vode', 'blue.png')
    assert ZEV_Headless.snapshot('Pics %', shot)
    after = snapshot_rows(shot)
    assert_equal 0, count_colour(after, [230, 20, 20])
    assert_operator count_colour(after, [20, 20, 230]), :>, 20
    assert_nil @z.dll_call_load_image('vode_nothing', 'pic', 'vode', 'red.png')
    assert_nil @z.dll_call_load_image('vode_pics', 'IDCANCEL', 'vode', 'red.png')
    assert_nil @z.dll_call_load_image('vode_pics', 'pic', 'vode', 'missing.png')
  end
end
