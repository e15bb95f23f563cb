# What every writer of the module keeps to, from Ruby: a read-only file or folder is refused
# with an error report and left as it was; a failed INI write is reported with its file and
# reason; the leftovers a write sweeps from beside its file are only the module's own.
require 'support/zev_test_helper'
require 'support/png_picture'

# An archiver that hangs cannot hold the suite.
ENV['ZEV_CHILD_TIMEOUT_MS'] = '60000'

class TestWriteSafety < Minitest::Test
  include ZevTestHelpers

  READ_ONLY_FILE = 0o444
  READ_ONLY_FOLDER = 0o555
  # Older than any write that may still be running.
  LONG_AGO = Time.now - (3 * 24 * 60 * 60)

  def setup
    @z = start_product_module_with_a_model
    @dir = Dir.mktmpdir('writes', ZEV_TEST_ROOT)
    @source = File.join(@dir, 'Walnut')
    FileUtils.mkdir_p(@source)
    File.binwrite(File.join(@source, 'Walnut Dark.skm'), 'skm bytes')
    png('a.png', 6, 4)
    png('b.png', 6, 4) { |x, _y| [x * 40, 10, 20] }
  end

  def teardown
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def f(name) = File.join(@dir, name)
  def reports = ZEV_Headless.events.grep(/\Aerror report: /)

  # An RGB PNG, white but where the block gives a colour for (x, y).
  def png(name, width, height, &colour)
    File.binwrite(f(name), PngPicture.rgb_bytes(width, height, &colour))
    f(name)
  end

  # The process id of a process that has ended.
  def ended_process
    pid = fork { exit!(0) }
    Process.wait(pid)
    pid
  end


  # Each writer: where its file goes in the folder, and how to write it there.
  def writers
    {
      ini: ['settings.ini', ->(path) { @z.dll_call_putini('S', 'k', 'new', path) }],
      combine_images: ['combined.png', ->(path) { @z.dll_call_combine_images('AVERAGE', f('a.png'), f('b.png'), path) }],
      zip: ['Walnut.zip', ->(path) { @z.dll_call_create_zip_file_from_folder(@source, path) }],
      saved_view: ['Front.jpg', lambda do |_path|
        queue_view_save('Front')
        ZEV_Headless.queue(:answer, 'OK')
        ZEV_Headless.queue(:click, 'Cancel')
        @z.dll_call_load_dialog('vostools_saved_views')
      end],
      style: ['Cabin.MatlStyle', lambda do |_path|
        queue_style_save('Cabin', '')
        ZEV_Headless.queue(:answer, 'OK')
        ZEV_Headless.queue(:click, 'Cancel')
        @z.dll_call_load_dialog('lumivex_material_styles')
      end]
    }
  end

  # The folder each writer writes into: the dialogs keep theirs.
  def folder_of(writer)
    case writer
    when :saved_view then File.join(saved_views_folder, 'House')
    when :style then material_styles_folder
    else File.join(@dir, 'out')
    end
  end

  def test_every_writer_refuses_a_read_only_file_or_folder_keeps_it_and_reports_why
    failures = []
    writers.each do |writer, (name, write)|
      [:read_only_file, :read_only_folder].each do |what|
        folder = folder_of(writer)
        FileUtils.rm_rf(folder)
        FileUtils.mkdir_p(folder)
        target = File.join(folder, name)
        File.binwrite(target, 'old bytes') if what == :read_only_file
        File.chmod(READ_ONLY_FILE, target) if what == :read_only_file
        File.chmod(READ_ONLY_FOLDER, folder) if what == :read_only_folder
        before = Dir.children(folder).sort
        ZEV_Headless.clear
        begin
          write.call(target)
        ensure
          File.chmod(0o755, folder)
        end
        case_name = "#{writer} to a #{what}"
        if what == :read_only_file
          failures << "#{case_name}: replaced" unless File.binread(target) == 'old bytes'
        elsif File.exist?(target)
          failures << "#{case_name}: written"
        end
        failures << "#{case_name}: left #{Dir.children(folder).sort - before}" unless Dir.children(folder).sort == before
        failures << "#{case_name}: no error report naming the file" unless reports.any? { |r| r.include?(name) }
      end
    end
    assert_empty failures
  end

  def test_a_failed_ini_write_answers_nil_and_reports_the_file_and_why
    locked = File.join(@dir, 'locked')
    FileUtils.mkdir_p(locked)
    File.binwrite(f('read only.ini'), "[S]\r\nk=old\r\n")
    File.chmod(READ_ONLY_FILE, f('read only.ini'))
    cases = {
      f('read only.ini') => 'Access is denied.',
      File.join(locked, 'new.ini') => 'Access is denied.',
      File.join(@dir, 'no such folder', 'new.ini') => 'The system cannot find the path specified.'
    }
    File.chmod(READ_ONLY_FOLDER, locked)
    cases.each do |file, reason|
      ZEV_Headless.clear
      assert_nil @z.dll_call_putini('S', 'k', 'new', file)
      assert(reports.any? { |r| r.include?(file) && r.include?(reason) }, "#{file}: #{reports.inspect}")
    end
    assert_equal "[S]\r\nk=old\r\n", File.binread(f('read only.ini'))
    refute File.exist?(File.join(locked, 'new.ini'))
  ensure
    File.chmod(0o755, locked)
  end

  # The file-size limit fails the write as a full disk would, instead of ending the process.
  def test_an_ini_write_past_the_file_size_limit_is_reported_and_the_process_goes_on
    File.binwrite(f('limited.ini'), "[S]\r\nk=old\r\n")
    reader, writer = IO.pipe
    child = fork do
      reader.close
      Process.setrlimit(:FSIZE, 1024)
      ZEV_Headless.clear
      answer = @z.dll_call_putini('S', 'k', 'x' * 4096, f('limited.ini'))
      writer.write(Marshal.dump([answer, reports]))
      writer.close
      exit!(0)
    end
    writer.close
    ready = IO.select([reader], nil, nil, 60)
    result = ready && reader.read
    Process.kill(:KILL, child) unless ready
    _, status = Process.wait2(child)
    assert status.exited? && status.exitstatus.zero?, "the writer ended: #{status.inspect}"
    answer, child_reports = Marshal.load(result)
    assert_nil answer
    assert(child_reports.any? { |r| r.include?('limited.ini') && r.include?('The file size exceeds the limit') },
           child_reports.inspect)
    assert_equal "[S]\r\nk=old\r\n", File.binread(f('limited.ini'))
    assert_empty Dir.children(@dir).grep(/limited\.ini\./)
  ensure
    reader&.close
  end

  # The writers that sweep leftovers from beside their target, each with the kinds of temporary
  # it makes there: the kind's name, its type, and two ends its names may have.
  def sweeping_writers
    unpack = lambda do |path|
      @z.dll_call_create_zip_file_from_folder(@source, f('Walnut.zip')) unless File.file?(f('Walnut.zip'))
      @z.dll_call_create_folder_from_zip_file(f('Walnut.zip'), path)
    end
    {
      ini: [writers[:ini], [['zev-tmp', :file, 'Xy12Ab', 'Fold4a']]],
      combine_images: [writers[:combine_images], [['zev-tmp', :file, 'Xy12Ab', 'Fold4a']]],
      zip: [writers[:zip], [['packing', :file, '1', '3']]],
      unzip: [['Kitchen', unpack], [['unpacking', :folder, '1', '3'], ['replaced', :folder, '2', '4']]]
    }
  end

  # Lays out an entry of the given type, with something in it, made long ago.
  def lay_out(path, type)
    if type == :folder
      FileUtils.mkdir_p(path)
      File.binwrite(File.join(path, 'photo.jpg'), 'mine')
    else
      File.binwrite(path, 'mine')
    end
    File.utime(LONG_AGO, LONG_AGO, path)
  end

  # A sweep takes only the exact names the module writes, from a maker that is gone, or that
  # cannot be asked and has left the entry for days. A person's names much like them (a date, a
  # number or a word where the origin stands, an extension after the end) stay, however old, as
  # does a live process's entry of the module's own shape (a folder set aside keeps its time).
  def test_a_sweep_takes_only_a_dead_writers_leftovers_of_the_exact_shape
    dead = ended_process
    live = Process.ppid
    failures = []
    sweeping_writers.each do |writer, ((name, write), kinds)|
      folder = File.join(@dir, "beside #{writer}")
      FileUtils.mkdir_p(folder)
      target = File.join(folder, name)
      FileUtils.mkdir_p(File.join(target, 'old')) if writer == :unzip # a folder to be replaced
      kept = []
      gone = []
      kinds.each do |kind, type, unique, another|
        other = type == :file ? :folder : :file
        exact = ->(pid, here, tail = unique) { "#{name}#{ZEV_Headless.temp_tail(kind, pid, here)}#{tail}" }
        kept << ["#{name}.#{kind}-2024-20240115-final.xlsx", type]
        kept << ["#{name}.#{kind}-2-20231105-photos", type]
        kept << ["#{name}.#{kind}-#{dead}-202401151230-#{unique}", type]
        kept << ["#{name}.#{kind}-#{dead}-budgetreport-#{unique}", type]
        kept << ["#{exact.call(dead, true)}.txt", type]
        kept << [exact.call(live, true), type]
        kept << [exact.call(dead, true, another), other]
        kept << ["#{exact.call(dead, false)}x", type]
        gone << [exact.call(dead, true), type]
        gone << [exact.call(dead, false), type]
      end
      (kept + gone).each { |entry, type| lay_out(File.join(folder, entry), type) }
      write.call(target)
      failures << "#{writer}: the write failed" unless File.exist?(target)
      kept.each do |entry, type|
        inside = type == :folder ? File.join(folder, entry, 'photo.jpg') : File.join(folder, entry)
        failures << "#{writer}: #{entry} went" unless File.binread(inside) == 'mine'
      rescue Errno::ENOENT
        failures << "#{writer}: #{entry} went"
      end
      gone.each { |entry, _| failures << "#{writer}: the leftover #{entry} stayed" if File.exist?(File.join(folder, entry)) }
    end
    assert_empty failures
  end
end
