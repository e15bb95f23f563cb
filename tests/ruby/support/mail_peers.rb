# The servers of the mail and web suites, on 127.0.0.1 and stopped by the suites: the SMTP server
# of the tests (aiosmtpd, tests/data/mail/smtp_server.py) and PHP's web server over a copy of the
# test scripts. Every wait for them is bounded.
require 'fileutils'
require 'socket'

module MailPeers
  DATA = ENV.fetch('ZEV_TEST_DATA', File.expand_path('../../data', __dir__))
  PYTHON = File.exist?('/usr/bin/python3') ? '/usr/bin/python3' : 'python3'
  # A peer is no program under test: the sanitizer runtime a test run preloads stays out.
  PEER_ENV = { 'LD_PRELOAD' => nil }.freeze

  # A child process with its pid; `stop` ends it.
  Peer = Struct.new(:pid, :port, :folder, :stdin) do
    def stop
      stdin&.close
      begin
        Process.kill('TERM', pid)
      rescue Errno::ESRCH
        return
      end
      50.times do
        return if Process.waitpid(pid, Process::WNOHANG)

        sleep 0.05
      end
      Process.kill('KILL', pid)
      Process.waitpid(pid)
    rescue Errno::ECHILD, Errno::ESRCH
      nil
    end

    # The messages the SMTP server took, in order.
    def messages = Dir[File.join(folder, 'msg*.eml')].sort_by { |f| f[/msg(\d+)/, 1].to_i }.map { |f| File.binread(f) }
    def envelopes = Dir[File.join(folder, 'msg*.json')].sort_by { |f| f[/msg(\d+)/, 1].to_i }.map { |f| File.read(f) }
  end

  def self.start_smtp(folder, user:, password:)
    FileUtils.mkdir_p(folder)
    out_r, out_w = IO.pipe
    in_r, in_w = IO.pipe
    pid = Process.spawn(PEER_ENV, PYTHON, File.join(DATA, 'mail', 'smtp_server.py'), '--folder', folder, '--user', user,
                        '--password', password, in: in_r, out: out_w, err: File.join(folder, 'server.log'))
    out_w.close
    in_r.close
    line = IO.select([out_r], nil, nil, 20) ? out_r.gets : nil
    out_r.close
    peer = Peer.new(pid, line.to_s[/READY (\d+)/, 1].to_i, folder, in_w)
    raise "the SMTP server did not start: #{line.inspect}" if peer.port.zero?

    peer
  end

  def self.free_port
    server = TCPServer.new('127.0.0.1', 0)
    server.addr[1]
  ensure
    server&.close
  end

  # PHP's web server over a copy of the test scripts in `folder`.
  def self.start_php(folder)
    FileUtils.mkdir_p(folder)
    FileUtils.cp_r(File.join(DATA, 'mail', 'web', '.'), folder)
    port = free_port
    pid = Process.spawn(PEER_ENV, 'php', '-S', "127.0.0.1:#{port}", '-t', folder, out: File::NULL,
                                                                       err: File.join(folder, '..', 'php.log'))
    peer = Peer.new(pid, port, folder, nil)
    deadline = Time.now + 10
    loop do
      TCPSocket.new('127.0.0.1', port).close
      return peer
    rescue Errno::ECONNREFUSED
      raise 'PHP\'s web server did not start' if Time.now > deadline

      sleep 0.02
    end
  end
end
