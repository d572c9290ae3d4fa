;;; client_test.el --- olvx-lsp through eglot in Emacs  -*- lexical-binding: t; -*-
;; Opens a text macro file with two warnings in olvx-mode, waits for flymake to show them,
;; applies the quick fix of the first, and checks the file type by content.
(require 'eglot)
(require 'flymake)
(require 'olvx-mode)

(defvar olvx-test-failures nil)
(defun olvx-test-check (ok what)
  (unless ok (push what olvx-test-failures)))

(defun olvx-test-wait (predicate seconds)
  "Waits until PREDICATE holds, at most SECONDS; its last value."
  (let ((deadline (+ (float-time) seconds)) value)
    (while (and (not (setq value (funcall predicate))) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    value))

(setq olvx-lsp-program (getenv "OLVX_LSP"))
(setq eglot-sync-connect t)
(setq flymake-no-changes-timeout nil)

(condition-case err
    (let ((dir (file-name-as-directory (getenv "OLVX_TEST_DIR"))))
      (find-file (concat dir "two.omt"))
      (olvx-test-check (eq major-mode 'olvx-mode) (format "two.omt is in %s" major-mode))
      ;; As eglot-ensure does once the command loop runs, which it does not in batch mode.
      (apply #'eglot (eglot--guess-contact))
      (olvx-test-check (olvx-test-wait #'eglot-current-server 20) "eglot has no server")
      ;; Flymake asks eglot for what the server published (its idle timers do not run here).
      (let ((diags (olvx-test-wait (lambda ()
                                     (flymake-start)
                                     (let ((d (flymake-diagnostics)))
                                       (and (= (length d) 2) d)))
                                   20)))
        (olvx-test-check diags (format "two diagnostics, got %S"
                                       (mapcar #'flymake-diagnostic-text (flymake-diagnostics))))
        (when diags
          (let* ((sorted (sort diags (lambda (a b) (< (flymake-diagnostic-beg a)
                                                      (flymake-diagnostic-beg b)))))
                 (first (car sorted)))
            (olvx-test-check (string-match-p "Unknown command <cursordwn> skipped"
                                             (flymake-diagnostic-text first))
                             (format "the first is the typo, got %S" (flymake-diagnostic-text first)))
            (eglot-code-actions (flymake-diagnostic-beg first) (flymake-diagnostic-end first)
                                "quickfix" t)
            (olvx-test-check (equal (buffer-substring-no-properties (point-min) (line-end-position 1))
                                    "f1 CursorDown Copy")
                             (format "the quick fix mends the line, got %S"
                                     (buffer-substring-no-properties (point-min) (line-end-position 1)))))))
      ;; A new line after a body line is indented as a body line.
      (goto-char (point-max))
      (olvx-indent-line)
      (olvx-test-check (= (current-indentation) olvx-indent)
                       (format "a body line is indented to %d, got %d" olvx-indent (current-indentation)))
      (set-buffer-modified-p nil)
      (find-file (concat dir "hello.txt"))
      (olvx-test-check (eq major-mode 'olvx-mode) (format "hello.txt is in %s" major-mode)))
  (error (push (format "error: %S" err) olvx-test-failures)))

(ignore-errors (eglot-shutdown-all))
(if olvx-test-failures
    (progn (dolist (f (reverse olvx-test-failures)) (message "FAIL: %s" f))
           (kill-emacs 1))
  (message "emacs client: all checks passed")
  (kill-emacs 0))
