;;; emacs_client.el --- runs the cases of $BRAMBLEX_CASES with eglot -*- lexical-binding: t -*-
;; Every file opens in fundamental-mode, which eglot manages with
;; bramblex-lsp ($BRAMBLEX_LSP); each jump is made with
;; `xref-find-definitions' and the file and line it lands on are written,
;; with each case, to $BRAMBLEX_RESULTS; references are asked by
;; `xref-find-references'.
(require 'eglot)
(require 'xref)
(require 'cl-lib)

(setq auto-mode-alist nil
      enable-local-variables nil
      eglot-sync-connect t
      eglot-connect-timeout 30
      xref-prompt-for-identifier nil)

(defvar bramblex-root (file-name-as-directory default-directory))
;; Sources in a DOS code page are read in it, as a user of them sets.
(when (getenv "BRAMBLEX_FILE_CODING")
  (push (cons "\\.cpp\\'" (intern (getenv "BRAMBLEX_FILE_CODING"))) file-coding-system-alist))
(defvar bramblex-later "* written while the server runs\nFUNCTION Later\nreturn 2\n")

(defun bramblex-where ()
  (format "%s:%d" (file-relative-name (buffer-file-name) bramblex-root) (line-number-at-pos)))

(defun bramblex-open (file)
  (find-file (expand-file-name file bramblex-root))
  (fundamental-mode)
  (unless (eglot-current-server)
    (eglot '(fundamental-mode) (cons 'transient bramblex-root) 'eglot-lsp-server
           (list (getenv "BRAMBLEX_LSP")) "bramblex"))
  (eglot--maybe-activate-editing-mode))

(defun bramblex-jump (file text offset)
  (bramblex-open file)
  (goto-char (point-min))
  (if (not (search-forward text nil t))
      "text not found"
    (goto-char (+ (match-beginning 0) offset))
    (let ((start (bramblex-where)))
      (condition-case err
          (progn
            (xref-find-definitions (xref-backend-identifier-at-point (xref-find-backend)))
            (if (equal (bramblex-where) start) (concat "no jump from " start) (bramblex-where)))
        (error (format "error: %s" (error-message-string err)))))))

(defun bramblex-symbol-jump (query)
  "As `xref-find-apropos' does with eglot: the workspace symbols of QUERY
as xref items, then to the first."
  (bramblex-open "stock.prg")
  (condition-case err
      (let ((items (xref-backend-apropos 'eglot query)))
        (if (null items)
            "no symbols"
          (xref-pop-to-location (car items))
          (format "%s:%d" (bramblex-where) (1+ (current-column)))))
    (error (format "error: %s" (error-message-string err)))))

(defun bramblex-references (file text offset)
  "As `xref-find-references' finds them: every file:line, sorted."
  (bramblex-open file)
  (goto-char (point-min))
  (if (not (search-forward text nil t))
      "text not found"
    (goto-char (+ (match-beginning 0) offset))
    (let* ((found nil)
           (xref-show-xrefs-function
            (lambda (fetcher _alist)
              (dolist (item (funcall fetcher))
                (let ((location (xref-item-location item)))
                  (push (format "%s:%d" (file-relative-name (xref-location-group location) bramblex-root)
                                (xref-location-line location))
                        found))))))
      (condition-case err
          (progn
            (xref-find-references (xref-backend-identifier-at-point (xref-find-backend)))
            (if found (mapconcat #'identity (sort found #'string<) " ") "no references"))
        (error (format "error: %s" (error-message-string err)))))))

(defun bramblex-regenerate (file)
  (with-temp-file (expand-file-name file bramblex-root) (insert bramblex-later))
  (let ((default-directory bramblex-root))
    (number-to-string (call-process (getenv "BRAMBLEX_TOOL") nil nil nil))))

(let ((results nil))
  (with-temp-buffer
    (insert-file-contents (getenv "BRAMBLEX_CASES"))
    (dolist (row (split-string (buffer-string) "\n" t))
      (let ((fields (split-string row "\t")))
        (push (cond ((string-prefix-p "#" row) row)
                    ((equal (car fields) "symbol") row) ; workspace symbols are asked by the Neovim test
                    ((equal (car fields) "signature") row) ; and signature help
                    ((equal (car fields) "references")
                     (mapconcat #'identity
                                (list "references" (nth 1 fields) (nth 2 fields) (nth 3 fields)
                                      (save-window-excursion
                                        (bramblex-references (nth 1 fields) (nth 2 fields)
                                                             (string-to-number (nth 3 fields)))))
                                "\t"))
                    ((equal (car fields) "symboljump")
                     (concat "symboljump\t" (nth 1 fields) "\t"
                             (save-window-excursion (bramblex-symbol-jump (nth 1 fields)))))
                    ((equal (car fields) "regenerate")
                     (let ((status (bramblex-regenerate (nth 1 fields))))
                       (if (equal status "0") row (concat row "\tthe tool failed: " status))))
                    (t (mapconcat #'identity
                                  (list (nth 0 fields) (nth 1 fields) (nth 2 fields)
                                        (save-window-excursion
                                          (bramblex-jump (nth 0 fields) (nth 1 fields)
                                                         (string-to-number (nth 2 fields)))))
                                  "\t")))
              results))))
  (with-temp-file (getenv "BRAMBLEX_RESULTS")
    (insert (mapconcat #'identity (nreverse results) "\n") "\n"))
  (ignore-errors (eglot-shutdown (eglot-current-server)))
  (kill-emacs 0))
