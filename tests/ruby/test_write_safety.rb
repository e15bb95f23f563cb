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

  # A user's folder whose name looks like a temporary file beside the file written is not the
  # module's: it stays, with what it holds, as does a file only named like one, while a
  # temporary file left long ago goes.
  def test_a_writer_beside_a_users_folder_named_like_its_temporary_keeps_the_folder
    dead = ended_process
    kinds = { ini: 'zev-tmp', combine_images: 'zev-tmp', zip: 'packing' }
    failures = []
    kinds.each do |writer, kind|
      name, write = writers.fetch(writer)
      folder = File.join(@dir, "beside #{writer}")
      FileUtils.mkdir_p(folder)
      target = File.join(folder, name)
      # Named as the module names its temporaries (process, then where it ran), or only like one.
      users = File.join(folder, "#{name}.#{kind}-#{dead}-ffffffff-4")
      users_file = File.join(folder, "#{name}.#{kind}-#{dead}-Xy12Ab")
      left = File.join(folder, "#{name}.#{kind}-#{dead}-ffffffff-Xy12Ab")
      FileUtils.mkdir_p(users)
      File.binwrite(File.join(users, 'mine.txt'), 'mine')
      File.binwrite(users_file, 'mine')
      File.binwrite(left, 'left')
      [users, users_file, left].each { |p| File.utime(LONG_AGO, LONG_AGO, p) }
      write.call(target)
      failures << "#{writer}: the write failed" unless File.file?(target)
      failures << "#{writer}: the user's folder went" unless File.file?(File.join(users, 'mine.txt'))
      failures << "#{writer}: the user's file went" unless File.file?(users_file)
      failures << "#{writer}: the leftover stayed" if File.exist?(left)
    end
    assert_empty failures
  end
end
