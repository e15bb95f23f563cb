# Rich-text signs from Ruby: storage in an entity's "zev_sign" attributes, read back byte for
# byte; stored texts that are incomplete or damaged.
require 'support/zev_test_helper'
require 'zlib'

class TestSigns < Minitest::Test
  include ZevTestHelpers

  CHUNK = 400_000

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'VosTools', 0, '17')
    ZEV_Headless.clear
  end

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
end
