# A writer killed at random moments while it rewrites the same file over and over: after every
# kill the file is there and whole, and what the killed writer left beside it goes with the next
# process's write of the same file.
require 'support/zev_test_helper'

class TestKilledWriters < Minitest::Test
  include ZevTestHelpers

  KILLS = 60
  # A slow machine kills fewer times rather than holding the suite up.
  SECONDS_PER_WRITER = 60
  # Names of the module's temporary files and folders.
  LEFTOVER = /\.(zev-tmp|zev-copy|zev-view|zev-case|unpacking|replaced|packing|emptied)-|ZEV_temp_style/

  def setup
    @z = start_product_module_with_a_model
    @views = saved_views_folder
    @styles = material_styles_folder
    FileUtils.rm_rf(@views)
    FileUtils.rm_rf(@styles)
    %w[slx_view_category slx_view_name slx_material_style_name slx_material_style_category
       slx_selected_style_name slx_selected_material_style_category].each { |n| @z.dll_call_set_global_String(n, '') }
  end

  def teardown
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def leftovers(*folders) = folders.flat_map { |f| Dir.children(f).grep(LEFTOVER) }

  # Runs the block once in a new process, as the next start of the host would; a process sweeps
  # a folder of what killed writers left at its first write there.
  def in_next_process(work)
    child = fork do
      work.call
      exit!(0)
    ensure
      exit!(1)
    end
    _, status = Process.wait2(child)
    assert status.success?, status.inspect
  end

  # Runs the block in a child over and over and kills the child at a random moment of a rewrite,
  # KILLS times or for SECONDS_PER_WRITER; yields to the check after each kill. Returns the failed
  # checks and the number of kills.
  def kill_at_random_moments(rewrite)
    failures = []
    deadline = Process.clock_gettime(Process::CLOCK_MONOTONIC) + SECONDS_PER_WRITER
    kills = KILLS.times do |i|
      break i if i >= 10 && Process.clock_gettime(Process::CLOCK_MONOTONIC) > deadline

      reader, writer = IO.pipe
      child = fork do
        reader.close
        begin
          loop do
            rewrite.call
            writer.puts('done')
            writer.flush
          end
        ensure
          exit!(1)
        end
      end
      writer.close
      # Two rewrites done tell how long one takes; the kill falls anywhere in the next two.
      started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
      done = Array.new(2) { IO.select([reader], nil, nil, 20) && reader.gets }
      flunk "the writer stopped after kill #{i - 1}: #{failures.last}" unless done.all?
      lap = (Process.clock_gettime(Process::CLOCK_MONOTONIC) - started) / 2
      sleep(rand * lap * 2)
      Process.kill(:KILL, child)
      Process.wait(child)
      reader.close
      failure = yield
      failures << "kill #{i}: #{failure}" if failure
    end
    [failures, kills]
  end

  def test_a_view_saved_over_an_old_one_survives_every_kill_whole_with_its_camera
    save = lambda do
      ZEV_Headless.clear
      queue_view_save('Front')
      ZEV_Headless.queue(:answer, 'OK')
      ZEV_Headless.queue(:click, 'Cancel')
      @z.dll_call_load_dialog('vostools_saved_views')
    end
    save.call
    folder = File.join(@views, 'House')
    picture = File.join(folder, 'Front.jpg')
    left = []
    failures, kills = kill_at_random_moments(save) do
      left |= leftovers(folder)
      next 'no picture' unless File.file?(picture)
      next 'no camera in the picture' unless `rdjpgcom '#{picture}'`.include?('*@Zyn;View:')

      nil
    end
    warn "\n  views: #{failures.size} of #{kills} kills lost the view; leftovers seen: #{left.size}"
    assert_empty failures
    in_next_process(save)
    assert_empty leftovers(folder), 'the next save of the view removes what killed saves left'
  end

  def test_a_style_renamed_in_case_only_survives_every_kill_under_one_of_its_names
    queue_style_save('oak')
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('lumivex_material_styles')
    original = File.binread(File.join(@styles, 'oak.MatlStyle'))
    styles = -> { Dir.children(@styles).grep(/\.MatlStyle\z/i) }
    rename = lambda do
      current = File.basename(styles.call.first, '.MatlStyle')
      ZEV_Headless.clear
      ZEV_Headless.queue(:select, 'tree_select', current)
      ZEV_Headless.queue(:right_click, 'tree_select')
      ZEV_Headless.queue(:menu, 'Rename')
      ZEV_Headless.queue(:set_text, 'style_category', '')
      ZEV_Headless.queue(:set_text, 'style_name', current == 'oak' ? 'Oak' : 'oak')
      ZEV_Headless.queue(:click, 'OK')
      ZEV_Headless.queue(:click, 'Cancel')
      @z.dll_call_load_dialog('lumivex_material_styles')
    end
    left = []
    failures, kills = kill_at_random_moments(rename) do
      left |= leftovers(@styles)
      found = styles.call
      next "styles #{found.inspect}" unless found.size == 1
      next 'style changed' unless File.binread(File.join(@styles, found.first)) == original

      nil
    end
    warn "\n  styles: #{failures.size} of #{kills} kills lost the style; leftovers seen: #{left.size}"
    assert_empty failures
    in_next_process(rename)
    assert_empty leftovers(@styles)
  end
end
