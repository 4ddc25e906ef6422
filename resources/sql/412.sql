CREATE TABLE t_rzk_cur_val (
	id_dev INTEGER NOT NULL REFERENCES t_dev(id_dev) ON DELETE CASCADE ON UPDATE CASCADE,
	time_shtamp TEXT(30) NOT NULL,
	type_dev INTEGER DEFAULT 0,
	cur_val_raw BLOB NOT NULL,
	CONSTRAINT PK_id_dev_time_shtamp_rzk_cur_val PRIMARY KEY (id_dev, time_shtamp)
);
UPDATE t_ver_bd SET num_ver_bd_1=1, num_ver_bd_2=3, comment_bd='Version BD 1.3';
