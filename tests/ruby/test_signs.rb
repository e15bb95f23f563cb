# Rich-text signs from Ruby: storage in an entity's "zev_sign" attributes, read back byte for
# byte; stored texts that are incomplete or damaged; making and editing a sign through the sign
# dialog and the stand-in editor, which renders its picture and keeps its options.
require 'support/zev_test_helper'
require 'zlib'

# An editor that hangs cannot hold the suite.
ENV['ZEV_CHILD_TIMEOUT_MS'] = '60000'

class TestSigns < Minitest::Test
  include ZevTestHelpers

  CHUNK = 400_000

  EDITOR_SWITCHES = %w[ZEV_RTF_EDITOR_CANCEL ZEV_RTF_EDITOR_INPUT ZEV_RTF_EDITOR_BACK_COLOR ZEV_RTF_EDITOR_NO_OPTIONS].freeze

  def setup
    @z = start_product_module
    EDITOR_SWITCHES.each { |v| ENV.delete(v) }
  end

  def teardown
    EDITOR_SWITCHES.each { |v| ENV.delete(v) }
  end

  # The document the user types in the editor.
  def typed(document)
    path = File.join(ZEV_TEST_ROOT, 'typed.rtf')
    File.binwrite(path, document)
    ENV['ZEV_RTF_EDITOR_INPUT'] = path
  end

  def global(name)
    case name[0]
    when 's' then @z.dll_call_get_global_String(name)
    when 'r' then @z.dll_call_get_global_double(name)
    when 'c' then @z.dll_call_get_global_COLORREF(name)
    else @z.dll_call_get_global_int(name)
    end
  end

  # The picture's width and height from its PNG header.
  def png_size(path) = File.binread(path, 24, 16).unpack('NN')

  def os_path(windows_path) = windows_path.start_with?('/') ? windows_path : c_path(windows_path)

  # The attributes of a sign as the module stores them, made here by hand.
  def stored_sign(document, compress: true)
    entity = Sketchup::Face.new
    stored = document
    if compress
      packed = Zlib::Deflate.deflate(document, 9)
      stored = format('[Compressed RTF][%8d][%s]', packed.bytesize * 2, packed.unpack1('H*').upcase)
    end
    chunks = (0...stored.bytesize).step(CHUNK).map { |at| stored.byteslice(at, CHUNK) }
    entity.set_attribute('zev_sign', 'irtf_chunks', chunks.size)
    entity.set_attribute('zev_sign', 'irtf_String_length', document.bytesize)
    entity.set_attribute('zev_sign', 'brtf_compressed', compress)
    chunks.each_with_index { |c, i| entity.set_attribute('zev_sign', "srtf_chunk_#{i}", c) }
    entity
  end

  def sign_attributes(entity) = entity.attribute_dictionaries['zev_sign']

  def long_document
    lines = (1..60_000).map { |i| "\\cf#{i % 3} Line #{i} of a long sign\\par\n" }
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 #{lines.join}}"
  end

  def test_a_long_sign_moves_from_entity_to_entity_unchanged
    [true, false].each do |compress|
      source = stored_sign(long_document, compress: compress)
      assert_operator sign_attributes(source)['irtf_chunks'], :>, 1 unless compress
      assert_equal true, @z.dll_call_get_chunks_from_sketchup(source)
      target = Sketchup::Face.new
      assert_equal true, @z.dll_call_store_chunks_in_sketchup(target)
      assert_equal sign_attributes(source), sign_attributes(target)
    end
  end

  def test_incomplete_or_damaged_signs_are_refused
    document = long_document
    broken = {
      'a chunk missing from the middle' => ->(e) { sign_attributes(e).delete('srtf_chunk_1') },
      'more chunks claimed than stored' => ->(e) { e.set_attribute('zev_sign', 'irtf_chunks', 9) },
      'a chunk that is not a text' => ->(e) { e.set_attribute('zev_sign', 'srtf_chunk_0', 42) },
      'a short chunk before the last' => ->(e) { sign_attributes(e)['srtf_chunk_0'] = sign_attributes(e)['srtf_chunk_0'][0..-2] },
      'a negative chunk count' => ->(e) { e.set_attribute('zev_sign', 'irtf_chunks', -1) },
      'a length beyond any sign' => ->(e) { e.set_attribute('zev_sign', 'irtf_String_length', 2**30) }
    }
    broken.each do |what, damage|
      entity = stored_sign(document, compress: false)
      damage.call(entity)
      ZEV_Headless.clear
      assert_equal false, @z.dll_call_get_chunks_from_sketchup(entity), what
      assert(ZEV_Headless.events.any? { |e| e.start_with?('error report: ') }, what)
    end

    entity = stored_sign(document)
    sign_attributes(entity)['srtf_chunk_0'] = sign_attributes(entity)['srtf_chunk_0'].sub('[Compressed RTF][', '[Compressed RTF][1')
    ZEV_Headless.clear
    assert_equal false, @z.dll_call_get_chunks_from_sketchup(entity)
    assert(ZEV_Headless.events.any? { |e| e.include?('Cannot uncompress RTF file') }, ZEV_Headless.events.inspect)
  end

  def test_an_entity_without_a_sign_reads_as_an_empty_one
    assert_equal true, @z.dll_call_get_chunks_from_sketchup(Sketchup::Face.new)
    target = Sketchup::Face.new
    assert_equal true, @z.dll_call_store_chunks_in_sketchup(target)
    assert_equal({ 'irtf_chunks' => 0, 'irtf_String_length' => 0, 'brtf_compressed' => false }, sign_attributes(target))
  end

  def test_under_gc_stress
    source = stored_sign('{\rtf1 small sign}' * 50)
    with_gc_stress do
      assert_equal true, @z.dll_call_get_chunks_from_sketchup(source)
      target = Sketchup::Face.new
      assert_equal true, @z.dll_call_store_chunks_in_sketchup(target)
      assert_equal sign_attributes(source), sign_attributes(target)
    end
  end

  def test_a_new_sign_is_typed_rendered_placed_and_stored
    document = "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}\\qc\\b\\fs48 Welcome\\b0\\par\\cf1 to the house\\par}"
    typed(document)
    ZEV_Headless.queue(:set_text, 'component_name', 'Front Door')
    ZEV_Headless.queue(:click, 'Place')
    assert_equal true, @z.dll_call_rtf_to_png('New sign', 0xF0FFFF, 1), ZEV_Headless.events.inspect
    launch = ZEV_Headless.events.grep(/program/).first.to_s
    picture = global('srtf_image_file')
    assert_match(/RTF_Front Door\.png\z/, picture)  # renamed after the name the user gave
    assert File.file?(os_path(picture))
    refute File.exist?(os_path(global('srtf_image_file').sub('Front Door', 'New sign')))
    width, height = png_size(os_path(picture))
    assert_equal [width.to_f, height.to_f], [global('rrtf_img_width'), global('rrtf_img_height')]
    # 192 pixels an inch, 1 inch printed is 4 feet: a quarter inch a pixel.
    assert_in_delta width * 0.25, global('rrtf_sign_width'), 1e-9
    assert_equal File.binread(os_path(global('srtf_file'))), document

    entity = Sketchup::Face.new
    assert_equal true, @z.dll_call_store_chunks_in_sketchup(entity)
    assert_equal document.bytesize, sign_attributes(entity)['irtf_String_length']
    assert_equal false, sign_attributes(entity)['brtf_compressed'] # too short to gain from it

    # Editing it later: read from the model, the editor shows it again and the user places it.
    ENV.delete('ZEV_RTF_EDITOR_INPUT')
    assert_equal true, @z.dll_call_get_chunks_from_sketchup(entity)
    ZEV_Headless.queue(:click, 'Place')
    assert_equal true, @z.dll_call_edit_sign('Front Door', '#F0FFFF')
    assert_equal document, File.binread(os_path(global('srtf_file')))
    assert(ZEV_Headless.events.none? { |e| e.start_with?('error report: ') }, ZEV_Headless.events.inspect)
  end

  def test_the_editors_options_travel_whole_through_the_settings
    typed('{\rtf1 options}')
    ENV['ZEV_RTF_EDITOR_BACK_COLOR'] = (0x00FF00).to_s
    ZEV_Headless.queue(:click, 'Place')
    assert_equal true, @z.dll_call_rtf_to_png('Options', 0xFFFFFF, 1)
    assert_equal 0x00FF00, global('crtf_back_color') # the colour the user chose in the editor
    layout = global('srtf_szRTF_Layout1')
    # Eight 32-bit words ending in six zero words: every byte is kept.
    assert_equal '[sRTF_Layout1][      64][6400000001000000' + '0' * 48 + ']', layout
    assert_match(/\A\[sFrameRect\]\[      32\]\[/, global('srtf_szFrameRect'))

    # Edited again: the module hands the options to the editor, which keeps them.
    @z.dll_call_set_global_String('srtf_szRTF_Layout1', '[sRTF_Layout1][      16][0500000000000000]')
    assert_equal true, @z.dll_call_get_chunks_from_sketchup(Sketchup::Face.new)
    ENV.delete('ZEV_RTF_EDITOR_INPUT')
    ZEV_Headless.queue(:click, 'Place')
    @z.dll_call_edit_sign('Options', '#FFFFFF')
    assert_equal '[sRTF_Layout1][      16][0500000000000000]', global('srtf_szRTF_Layout1')
  end

  def test_a_user_who_cancels_leaves_no_sign
    ENV['ZEV_RTF_EDITOR_CANCEL'] = '1'
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal false, @z.dll_call_rtf_to_png('Gone', 0xFFFFFF, 1)
    refute File.exist?(os_path(global('srtf_image_file')))
    refute File.exist?(os_path(global('srtf_file')))

    # An edit that is not placed removes the sign's temporary files.
    ENV.delete('ZEV_RTF_EDITOR_CANCEL')
    assert_equal true, @z.dll_call_get_chunks_from_sketchup(stored_sign('{\rtf1 kept}'))
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal false, @z.dll_call_edit_sign('Kept', '#FFFFFF')
    refute File.exist?(os_path(global('srtf_file')))
    refute File.exist?(os_path(global('srtf_image_file')))
  end

  def test_an_editor_without_its_options_is_reported
    @z.dll_call_init('', '', 'Sign Maker', 0, '17') # a profile the editor never wrote
    ENV['ZEV_RTF_EDITOR_NO_OPTIONS'] = '1'
    typed('{\rtf1 old editor}')
    4.times { ZEV_Headless.queue(:click, 'OK') } # the four reports
    ZEV_Headless.queue(:click, 'Place')
    assert_equal true, @z.dll_call_rtf_to_png('Old', 0xFFFFFF, 1)
    reports = ZEV_Headless.events.grep(/\Aerror report: /).join("\n")
    assert_includes reports, 'Could not GetProfileBinary for: Options FrameRect'
    assert_includes reports, 'Could not GetProfileBinary for RTF_Layout2'
  end

  def test_a_document_that_is_not_rtf_gives_no_picture
    typed('plain text, not a document')
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal false, @z.dll_call_rtf_to_png('Plain', 0xFFFFFF, 1)
    refute File.exist?(os_path(global('srtf_image_file')))
  end
end
